// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXHPC.h"

#include "cdx/Platform.h"

// Measures elapsed time against one stored start in microseconds, which restarting advances by
// whole milliseconds only.
void CDXHPC::StartTimer() { startMicros_ = cdx::NowMicros(); }

int CDXHPC::ElapsedMs() const { return static_cast<int>((cdx::NowMicros() - startMicros_) / 1000); }

void CDXHPC::RestartTimer()
{
    const int64_t now = cdx::NowMicros();
    // With 2700 microseconds elapsed, the start lands 700 before now.
    startMicros_ = now - (now - startMicros_) % 1000;
}
