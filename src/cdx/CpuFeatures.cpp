// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
#include "cdx/CpuFeatures.h"

namespace cdx {

bool HasAvx2()
{
#ifdef KORVALD_AVX2_PATHS
    static const bool has = [] {
        // The compiler's processor data may not be filled in yet this early.
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
#else
    return false;
#endif
}

}  // namespace cdx
