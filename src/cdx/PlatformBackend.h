// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What each backend (cdx/sdl/, cdx/web/) gives the shared platform (Platform.cpp) while a
// real display runs. Headless runs never ask: virtual time and scripted events are the
// shared platform's own.
#include <cstdint>

namespace cdx::backend {

// Microseconds on the backend's clock.
int64_t LiveMicros();
// Waits `micros` (more than 0) on that clock.
void LiveWait(int64_t micros);
// One message step: applies the pending events of the window or page (keys, full screen,
// screenshots, ...); true when they ask the program to close.
bool LiveStep();

}  // namespace cdx::backend
