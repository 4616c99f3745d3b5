// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The hash of a frame's picture that the trace shows for every frame: XXH3-64 over the
// pixels' bytes in memory order. Every build and every processor gives the same value.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Equal pictures, equal hashes.
uint64_t HashPixels(std::span<const uint32_t> pixels);

// One way of computing the hash: the plain one, or one for wider vector units. They give
// the same values; HashPixels takes the widest this processor runs.
struct PixelHasher {
    const char* name;
    uint64_t (*hash)(const void* bytes, size_t size);
};

// Every way this build can compute the hash on this processor, the plain one first.
std::vector<PixelHasher> PixelHashersHere();
