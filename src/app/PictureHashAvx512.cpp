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
    static Vector Xor(Vector a, Vector b) { return _mm512_xor_si512(a, b); }
    template <int n>
    static Vector ShiftRight(Vector a)
    {
        return _mm512_srli_epi64(a, n);
    }
    template <int n>
    static Vector ShiftLeft(Vector a)
    {
        return _mm512_slli_epi64(a, n);
    }
    static Vector MulLow(Vector a, Vector b) { return _mm512_mul_epu32(a, b); }
    static Vector Splat32(uint32_t value) { return _mm512_set1_epi32(static_cast<int>(value)); }
    static Vector Swap(Vector data)
    {
        return _mm512_shuffle_epi32(data, static_cast<_MM_PERM_ENUM>(_MM_SHUFFLE(1, 0, 3, 2)));
    }
};

}  // namespace

uint64_t HashBytesAvx512(const void* bytes, size_t size)
{
    return picture_hash::Hash<Avx512Lanes>(bytes, size);
}
#endif
