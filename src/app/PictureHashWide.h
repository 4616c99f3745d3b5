// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The picture hash compiled for wider vector units, each in a file of its own built for
// that unit (the desktop build on x86-64 defines KORVALD_WIDE_PICTURE_HASH and gives them
// their flags). Call one only where the processor has the unit.
#include <cstddef>
#include <cstdint>

#if defined(KORVALD_WIDE_PICTURE_HASH)
uint64_t HashBytesAvx2(const void* bytes, size_t size);
uint64_t HashBytesAvx512(const void* bytes, size_t size);
#endif
