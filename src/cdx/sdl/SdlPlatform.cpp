// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The desktop's clock and waits, and the end of the display.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "cdx/Platform.h"
#include "cdx/PlatformBackend.h"
#include "cdx/StopSignals.h"
#include "cdx/sdl/EventPump.h"
#include "cdx/sdl/SdlWindow.h"

namespace cdx {

namespace backend {

// Microseconds since the first call, split so the product never overflows.
int64_t LiveMicros()
{
    static const Uint64 frequency = SDL_GetPerformanceFrequency();
    static const Uint64 origin = SDL_GetPerformanceCounter();
    const Uint64 ticks = SDL_GetPerformanceCounter() - origin;
    return static_cast<int64_t>(ticks / frequency * 1000000 +
                                ticks % frequency * 1000000 / frequency);
}

// Without spinning a core; in steps no longer than a frame, so a stop signal cuts a long
// wait (the start banner's) short, while the wait for the next frame is one sleep.
void LiveWait(int64_t micros)
{
    constexpr auto kStep = std::chrono::milliseconds(20);
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(micros);
    for (auto now = std::chrono::steady_clock::now(); now < until && !StopRequested();
         now = std::chrono::steady_clock::now()) {
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(kStep, until - now));
    }
}

}  // namespace backend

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
