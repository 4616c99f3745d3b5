// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The picture hash in AVX-512's 512-bit vector steps. This file alone is built for the unit
// (its own compiler flag), and it holds nothing but this function, so none of that code
// can run on a processor that lacks it.

#include "app/PictureHashWide.h"

#if defined(KORVALD_WIDE_PICTURE_HASH)
#if !defined(__AVX512F__)
#error "this file must be built with the compiler flag of its vector unit"
#endif
#include <immintrin.h>
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "app/PictureHashLong.h"

namespace {

struct Avx512Lanes {
    using Vector = __m512i;
    static Vector Load(const uint8_t* at) { return _mm512_loadu_si512(at); }
    static Vector Zero() { return _mm512_setzero_si512(); }
    static Vector Add(Vector a, Vector b) { return _mm512_add_epi64(a, b); }
    // Each lane's low half times its high half, of the data mixed with the key.
    static Vector Product(Vector data, Vector key)
    {
        const Vector mixed = _mm512_xor_si512(data, key);
        return _mm512_mul_epu32(mixed, _mm512_srli_epi64(mixed, 32));
    }
    // The 64-bit lanes of each pair swapped.
    static Vector Swap(Vector data)
    {
        return _mm512_shuffle_epi32(data, static_cast<_MM_PERM_ENUM>(_MM_SHUFFLE(1, 0, 3, 2)));
    }
    // The block's end: acc ^= acc >> 47, ^= key, *= PRIME32_1 (64 by 32 bits, in halves).
    static Vector Scramble(Vector acc, Vector key)
    {
        const Vector prime = _mm512_set1_epi32(static_cast<int>(XXH_PRIME32_1));
        const Vector mixed =
            _mm512_xor_si512(_mm512_xor_si512(acc, _mm512_srli_epi64(acc, 47)), key);
        const Vector high = _mm512_mul_epu32(_mm512_srli_epi64(mixed, 32), prime);
        return _mm512_add_epi64(_mm512_mul_epu32(mixed, prime), _mm512_slli_epi64(high, 32));
    }
};

}  // namespace

uint64_t HashBytesAvx512(const void* bytes, size_t size)
{
    if (size <= XXH3_MIDSIZE_MAX) return XXH3_64bits(bytes, size);
    return picture_hash::HashLong<Avx512Lanes>(bytes, size);
}
#endif
