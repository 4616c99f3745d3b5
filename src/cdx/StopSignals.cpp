// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace cdx {
namespace {

volatile std::sig_atomic_t stopRequested = 0;

extern "C" void OnStopSignal(int) { stopRequested = 1; }

}  // namespace

void CatchStopSignals()
{
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a wait in progress ends early and the loop sees the request.
    action.sa_flags = 0;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        // A signal ignored when we started (nohup, a background job of a script) stays
        // ignored, as the one who started us asked.
        struct sigaction before {};
        if (sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        sigaction(signal, &action, nullptr);
    }
}

bool StopRequested() { return stopRequested != 0; }

bool TakeStopRequest()
{
    if (stopRequested == 0) return false;
    stopRequested = 0;
    return true;
}

}  // namespace cdx
