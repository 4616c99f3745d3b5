// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Which vector paths this processor takes. The kit's AVX2 paths are built wherever the
// compiler can target them (x86-64 with GCC or Clang) and taken only where the processor
// runs them; everywhere else, the browser among them, the SSE2 or plain paths serve.
#pragma once

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define KORVALD_AVX2_PATHS 1
#endif

namespace cdx {

// Whether the processor runs AVX2. Safe to ask before main: pictures drawn by static
// initialisers take the same paths.
bool HasAvx2();

}  // namespace cdx
