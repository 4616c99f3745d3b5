// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The trace's picture hash is XXH3-64 wherever it is computed: the wide vector paths of
// this processor must give the plain path's value on every length and start, or traces
// made on different machines (and in the browser) would stop comparing equal.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/PictureHash.h"

namespace {

TEST(PictureHash, IsXxh3OfThePixelBytes)
{
    // XXH3-64 (seed 0) of nothing, as xxHash publishes it.
    EXPECT_EQ(HashPixels({}), 0x2d06800538d394c2ull);
    const std::vector<uint32_t> pixels{0x00112233, 0x44556677};
    const uint8_t bytes[] = {0x33, 0x22, 0x11, 0x00, 0x77, 0x66, 0x55, 0x44};
    EXPECT_EQ(HashPixels(pixels), PixelHashersHere().front().hash(bytes, sizeof bytes))
        << "the pixels are hashed as they lie in memory, little-endian";
}

TEST(PictureHash, EveryPathGivesThePlainValue)
{
    const std::vector<PixelHasher> hashers = PixelHashersHere();
    ASSERT_EQ(std::string(hashers.front().name), "plain");
    std::vector<uint32_t> picture(800 * 600 + 64);
    uint32_t state = 12345;
    for (uint32_t& pixel : picture) pixel = state = state * 1664525u + 1013904223u;

    // Pixel counts across the hash's short, middle and long forms, its 64-byte stripes
    // and 1 KiB blocks, ragged ends, and a whole back buffer; starts off any alignment.
    const size_t counts[] = {0,   1,   3,   4,   5,   16,  17,   30,   59,   60,   61,       64,
                             255, 256, 257, 511, 512, 513, 1000, 4097, 4352, 4353, 800 * 600};
    for (const size_t start : {0, 1, 3}) {
        for (const size_t count : counts) {
            const auto* bytes = reinterpret_cast<const uint8_t*>(picture.data() + start);
            const uint64_t plain = hashers.front().hash(bytes, count * 4);
            for (const PixelHasher& hasher : hashers) {
                EXPECT_EQ(hasher.hash(bytes, count * 4), plain)
                    << hasher.name << ", " << count << " pixels from " << start;
            }
            EXPECT_EQ(HashPixels({picture.data() + start, count}), plain);
        }
    }
    // One byte's change is seen.
    const uint64_t before = HashPixels(picture);
    picture[400 * 600] ^= 0x100;
    EXPECT_NE(HashPixels(picture), before);
}

}  // namespace
