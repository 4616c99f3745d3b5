// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/PictureHash.h"

#include "app/PictureHashWide.h"

// xxHash as inline code only: nothing to link, the same in every build.
#define XXH_INLINE_ALL
#include <xxhash.h>

namespace {

uint64_t HashBytesPlain(const void* bytes, size_t size) { return XXH3_64bits(bytes, size); }

using HashBytes = uint64_t (*)(const void*, size_t);

HashBytes WidestHashBytes()
{
#if defined(KORVALD_WIDE_PICTURE_HASH)
    // A picture is 1.9 MB: the width of the vector steps sets the trace's cost.
    if (__builtin_cpu_supports("avx512f")) return HashBytesAvx512;
    if (__builtin_cpu_supports("avx2")) return HashBytesAvx2;
#endif
    return HashBytesPlain;
}

}  // namespace

uint64_t HashPixels(std::span<const uint32_t> pixels)
{
    static const HashBytes hashBytes = WidestHashBytes();
    return hashBytes(pixels.data(), pixels.size_bytes());
}

std::vector<PixelHasher> PixelHashersHere()
{
    std::vector<PixelHasher> hashers{{"plain", HashBytesPlain}};
#if defined(KORVALD_WIDE_PICTURE_HASH)
    if (__builtin_cpu_supports("avx2")) hashers.push_back({"avx2", HashBytesAvx2});
    if (__builtin_cpu_supports("avx512f")) hashers.push_back({"avx512", HashBytesAvx512});
#endif
    return hashers;
}
