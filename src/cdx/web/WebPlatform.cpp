// The platform in a browser page: the game's clock runs on the page's animation frames,
// keys come from the page's events, pictures go to its canvas.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>

#include "cdx/CDXSurface.h"
#include "cdx/EventPump.h"
#include "cdx/LiveKeyTable.h"
#include "cdx/Platform.h"
#include "cdx/SdlDisplay.h"
#include "cdx/web/WebBridge.h"

namespace cdx {

namespace {

constexpr int64_t kFrameMicros = 20000;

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

PlatformConfig& Config()
{
    static PlatformConfig config;
    return config;
}

bool Headless() { return Config().mode == DisplayMode::Headless; }

int64_t NowMicros() { return GameMicros(); }

void AdvanceVirtualTime(int64_t micros) { GameMicros() += micros; }

void WaitMicros(int64_t micros)
{
    if (Headless() || micros <= 0) return;
    // Hands the page back to the browser meanwhile: it keeps drawing and playing.
    emscripten_sleep(static_cast<unsigned>((micros + 999) / 1000));
    GameMicros() += micros;
}

void SleepMs(int ms) { WaitMicros(int64_t{ms} * 1000); }

std::vector<PlatformEvent> PumpEvents()
{
    std::vector<PlatformEvent> events;
    if (Headless()) {
        AdvanceVirtualTime(kFrameMicros);
    } else {
        WaitUntilFrameDue();
        AdvanceVirtualTime(kFrameMicros);
        ApplyPageEvents();
    }
    if (Config().scriptedEvents) {
        for (PlatformEvent scripted : Config().scriptedEvents()) events.push_back(scripted);
    }
    return events;
}

void CloseControllers()
{
    // The page reads gamepads afresh at every poll; nothing stays open.
}

std::string SavePng(const CDXSurface& surface, const std::string& path)
{
    const auto pixels = surface.Pixels();
    const int error =
        korvald_web_save_picture(pixels.data(), surface.Width(), surface.Height(), path.c_str());
    return error == 0 ? std::string() : path + ": the page could not encode the picture";
}

void ShutdownDisplay() { CloseWindow(); }

}  // namespace cdx
