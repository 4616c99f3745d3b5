// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The platform in a browser page: the game's clock runs on the page's animation frames,
// keys come from the page's events, pictures go to its canvas.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "cdx/CDXSurface.h"
#include "cdx/Display.h"
#include "cdx/LiveKeyTable.h"
#include "cdx/Platform.h"
#include "cdx/PlatformBackend.h"
#include "cdx/web/WebBridge.h"

namespace cdx {

namespace {

// The game's clock. It moves only when the page lets time pass (a frame is due, a wait
// ends), so a hidden tab, which gets no animation frames, stops it.
int64_t& GameMicros()
{
    static int64_t micros = 0;
    return micros;
}

// Real time banked towards the next frame, in microseconds.
int64_t& Banked()
{
    static int64_t banked = 0;
    return banked;
}

// Keeps at most this much real time banked: after a hidden tab or a long stall the game
// goes on from where it was instead of running a burst of frames to catch up.
constexpr int64_t kMaxBankedMicros = 2 * kFrameMicros;

void WaitUntilFrameDue()
{
    while (Banked() < kFrameMicros) {
        const double elapsedMs = korvald_web_wait_animation_frame();
        const auto elapsed = static_cast<int64_t>(elapsedMs * 1000.0);
        Banked() = std::min(Banked() + std::max<int64_t>(elapsed, 0), kMaxBankedMicros);
    }
    Banked() -= kFrameMicros;
}

void ApplyPageEvents()
{
    WebKeyEvent event{};
    while (korvald_web_next_key_event(&event) != 0) {
        if (event.releaseAll != 0) {
            LiveKeyTableInstance().ReleaseAll();
            continue;
        }
        const KeySourceId source{static_cast<SourceKind>(event.sourceKind),
                                 static_cast<int64_t>(event.device),
                                 static_cast<int64_t>(event.button)};
        if (event.down != 0) {
            LiveKeyTableInstance().Press(event.code, source);
        } else {
            LiveKeyTableInstance().Release(event.code, source);
        }
    }
}

}  // namespace

namespace backend {

int64_t LiveMicros() { return GameMicros(); }

void LiveWait(int64_t micros)
{
    // Hands the page back to the browser meanwhile: it keeps drawing and playing.
    emscripten_sleep(static_cast<unsigned>((micros + 999) / 1000));
    GameMicros() += micros;
}

// A frame of the game's clock per step, once the page's frames have brought it due. The
// page has no close box of its own: it never asks to close.
bool LiveStep()
{
    WaitUntilFrameDue();
    GameMicros() += kFrameMicros;
    ApplyPageEvents();
    return korvald_web_close_asked() != 0;
}

}  // namespace backend

std::string SavePng(const CDXSurface& surface, const std::string& path, bool* taken)
{
    // The page hands the picture over as a download: no name here is ever taken.
    if (taken != nullptr) *taken = false;
    const auto pixels = surface.Pixels();
    const int error =
        korvald_web_save_picture(pixels.data(), surface.Width(), surface.Height(), path.c_str());
    return error == 0 ? std::string() : path + ": the page could not encode the picture";
}

void ShutdownDisplay() { CloseWindow(); }

}  // namespace cdx
