// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Millisecond timer on the platform clock (the performance counter in a window,
// virtual time when headless).
#include <cstdint>

#include "cdx/Platform.h"

class CDXHPC {
public:
    void StartTimer();
    // Whole milliseconds since the start or the last restart, truncated.
    int ElapsedMs() const;
    // A new period that keeps the fraction of a millisecond already elapsed.
    void RestartTimer();
    // Microseconds since the start or the last restart (for waiting without spinning).
    int64_t ElapsedMicros() const { return cdx::NowMicros() - startMicros_; }

private:
    int64_t startMicros_ = 0;
};
