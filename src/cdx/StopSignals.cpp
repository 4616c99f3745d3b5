// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/StopSignals.h"

#include <csignal>
#include <initializer_list>

#include "io/OutputFile.h"

namespace cdx {
namespace {

volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t firstSignal = 0;

extern "C" void OnStopSignal(int signal)
{
    if (firstSignal == 0) firstSignal = signal;
    stopRequested = 1;
}

bool StopSignalCame() { return firstSignal != 0; }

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
    std::signal(SIGPIPE, SIG_IGN);
    // An output whose reader stalls must not keep a stopped run from ending.
    io::GiveUpWaitsWhen(&StopSignalCame);
}

bool StopRequested() { return stopRequested != 0; }

bool TakeStopRequest()
{
    if (stopRequested == 0) return false;
    stopRequested = 0;
    return true;
}

int StopSignalNumber() { return firstSignal; }

}  // namespace cdx
