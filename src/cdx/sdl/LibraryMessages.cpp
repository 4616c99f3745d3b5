// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/sdl/LibraryMessages.h"

#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace cdx {
namespace {

// libwayland-client's wl_log_func_t and wl_log_set_handler_client.
using LogHandler = void (*)(const char* format, va_list args);
using SetLogHandler = void (*)(LogHandler handler);

std::atomic<bool> linesShown{false};

// One line, without the line end the library puts on and any control character.
std::string OneLine(const char* text)
{
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';
    }
    return line;
}

extern "C" void OnWaylandMessage(const char* format, va_list args)
{
    if (!linesShown.load()) return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "korvald: wayland: %s\n", OneLine(text).c_str());
}

extern "C" void OnSdlMessage(void*, int, SDL_LogPriority, const char* message)
{
    std::fprintf(stderr, "korvald: SDL: %s\n", OneLine(message != nullptr ? message : "").c_str());
}

}  // namespace

void RouteWindowLibraryMessages(bool shown)
{
    linesShown = shown;
    SDL_LogSetOutputFunction(OnSdlMessage, nullptr);
    static const bool routed = [] {
        // The library SDL loads, when it is installed; our reference keeps it loaded, and
        // with it the handler.
        void* wayland = ::dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_LOCAL);
        if (wayland == nullptr) return false;
        const auto set =
            reinterpret_cast<SetLogHandler>(::dlsym(wayland, "wl_log_set_handler_client"));
        if (set != nullptr) set(OnWaylandMessage);
        return set != nullptr;
    }();
    (void)routed;
}

}  // namespace cdx
