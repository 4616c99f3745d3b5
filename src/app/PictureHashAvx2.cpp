// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The picture hash in AVX2's 256-bit vector steps. This file alone is built for the unit
// (its own compiler flag), and it holds nothing but this function, so none of that code
// can run on a processor that lacks it.

#include "app/PictureHashWide.h"

#if defined(KORVALD_WIDE_PICTURE_HASH)
#if !defined(__AVX2__)
#error "this file must be built with the compiler flag of its vector unit"
#endif
#include <immintrin.h>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "app/PictureHashLong.h"

namespace {

struct Avx2Lanes {
    using Vector = __m256i;
    static Vector Load(const uint8_t* at)
    {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
    }
    static Vector Zero() { return _mm256_setzero_si256(); }
    static Vector Add(Vector a, Vector b) { return _mm256_add_epi64(a, b); }
    // Each lane's low half times its high half, of the data mixed with the key.
    static Vector Product(Vector data, Vector key)
    {
        const Vector mixed = _mm256_xor_si256(data, key);
        return _mm256_mul_epu32(mixed, _mm256_srli_epi64(mixed, 32));
    }
    // The 64-bit lanes of each pair swapped.
    static Vector Swap(Vector data) { return _mm256_shuffle_epi32(data, _MM_SHUFFLE(1, 0, 3, 2)); }
    // The block's end: acc ^= acc >> 47, ^= key, *= PRIME32_1 (64 by 32 bits, in halves).
    static Vector Scramble(Vector acc, Vector key)
    {
        const Vector prime = _mm256_set1_epi32(static_cast<int>(XXH_PRIME32_1));
        const Vector mixed =
            _mm256_xor_si256(_mm256_xor_si256(acc, _mm256_srli_epi64(acc, 47)), key);
        const Vector high = _mm256_mul_epu32(_mm256_srli_epi64(mixed, 32), prime);
        return _mm256_add_epi64(_mm256_mul_epu32(mixed, prime), _mm256_slli_epi64(high, 32));
    }
};

}  // namespace

uint64_t HashBytesAvx2(const void* bytes, size_t size)
{
    if (size <= XXH3_MIDSIZE_MAX) return XXH3_64bits(bytes, size);
    return picture_hash::HashLong<Avx2Lanes>(bytes, size);
}
#endif
