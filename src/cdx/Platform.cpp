// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/Platform.h"

#include <algorithm>

#include "cdx/PlatformBackend.h"
#include "cdx/StopSignals.h"

namespace cdx {

namespace {

int64_t& VirtualMicros()
{
    static int64_t micros = 0;
    return micros;
}

}  // namespace

PlatformConfig& Config()
{
    static PlatformConfig config;
    return config;
}

bool Headless() { return Config().mode == DisplayMode::Headless; }

int64_t NowMicros() { return Headless() ? VirtualMicros() : backend::LiveMicros(); }

void AdvanceVirtualTime(int64_t micros) { VirtualMicros() += micros; }

void WaitMicros(int64_t micros)
{
    // Zero or less is a wait already over, and LiveWait takes only positive values.
    if (Headless() || micros <= 0) return;
    backend::LiveWait(micros);
}

// Widened before multiplying: as a 32-bit int the product would overflow above 2,147,483 ms, about
// 36 minutes.
void SleepMs(int ms) { WaitMicros(int64_t{ms} * 1000); }

std::vector<PlatformEvent> PumpEvents()
{
    std::vector<PlatformEvent> events;
    if (Headless()) {
        AdvanceVirtualTime(kFrameMicros);
    } else if (backend::LiveStep()) {
        events.push_back(PlatformEvent::CloseRequested);
    }
    if (Config().scriptedEvents) {
        for (PlatformEvent scripted : Config().scriptedEvents()) events.push_back(scripted);
    }
    // A stop signal is one more close request, in every mode.
    if (TakeStopRequest() &&
        std::find(events.begin(), events.end(), PlatformEvent::CloseRequested) == events.end()) {
        // TakeStopRequest is tested first, so the request is used up even when the list already
        // holds a close; otherwise it would come back as a second close in the next step.
        events.push_back(PlatformEvent::CloseRequested);
    }
    return events;
}

}  // namespace cdx
