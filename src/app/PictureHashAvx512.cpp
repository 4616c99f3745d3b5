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
#define XXH_INLINE_ALL
#include <xxhash.h>

uint64_t HashBytesAvx512(const void* bytes, size_t size) { return XXH3_64bits(bytes, size); }
#endif
