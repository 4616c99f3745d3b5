#include "cdx/Platform.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "cdx/EventPump.h"
#include "cdx/SdlDisplay.h"
#include "cdx/StopSignals.h"

namespace cdx {

namespace {

int64_t& VirtualMicros()
{
    static int64_t micros = 0;
    return micros;
}

// Microseconds since the first call, split so the product never overflows.
int64_t CounterMicros()
{
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    static const Uint64 origin = SDL_GetPerformanceCounter();
    const Uint64 ticks = SDL_GetPerformanceCounter() - origin;
    return static_cast<int64_t>(ticks / frequency * 1000000 +
                                ticks % frequency * 1000000 / frequency);
}

}  // namespace

PlatformConfig& Config()
{
    static PlatformConfig config;
    return config;
}

bool Headless() { return Config().mode == DisplayMode::Headless; }

int64_t NowMicros() { return Headless() ? VirtualMicros() : CounterMicros(); }

void AdvanceVirtualTime(int64_t micros) { VirtualMicros() += micros; }

void WaitMicros(int64_t micros)
{
    if (Headless() || micros <= 0) return;
    // In short steps, so a stop signal cuts a long wait (the start banner's) short.
    constexpr auto kStep = std::chrono::milliseconds(10);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    for (auto now = std::chrono::steady_clock::now(); now < until && !StopRequested();
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStep, until - now));
    }
}

void SleepMs(int ms) { WaitMicros(int64_t{ms} * 1000); }

void ShutdownDisplay()
{
    CloseControllers();
    CloseWindow();
    if (SDL_WasInit(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER) != 0) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    }
    // Leave SDL whole if another part (the sound) still uses it.
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

}  // namespace cdx
