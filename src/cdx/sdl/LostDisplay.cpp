// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/sdl/LostDisplay.h"

#include <SDL.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "vcl/Forms.h"

namespace cdx {
namespace {

// The little of Xlib's interface the handlers need, reached through the library SDL has
// loaded already (so the build needs no X headers, and a Wayland run no X at all).
struct XErrorReport {
    int type;
    void* display;
    unsigned long resourceId;
    unsigned long serial;
    unsigned char errorCode;
    unsigned char requestCode;
    unsigned char minorCode;
};
using ErrorHandler = int (*)(void* display, XErrorReport* error);
using IoErrorHandler = int (*)(void* display);
using SetErrorHandler = ErrorHandler (*)(ErrorHandler);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
using GetErrorText = int (*)(void* display, int code, char* buffer, int length);

GetErrorText getErrorText = nullptr;
volatile bool ending = false;

[[noreturn]] void EndForLostDisplay(const char* what)
{
    // An error met while ending (the save's own line, say) ends at once.
    if (!ending) {
        ending = true;
        // The close's save needs nothing of the display. A start that failed has no
        // game to save.
        if (Application != nullptr && Application->MainForm() != nullptr &&
            Application->ExitCode == 0) {
            Application->MainForm()->Close();
        }
        std::fprintf(stderr, "korvald: %s; the game ends\n", what);
    }
    std::fflush(stdout);
    std::fflush(stderr);
    // Not exit(): the sound's thread and SDL's state must not be torn down over a
    // connection that is gone. What the run wrote is on its files already.
    ::_exit(1);
}

extern "C" int OnIoError(void*)
{
    EndForLostDisplay("the display has gone (its X connection broke)");
}

extern "C" int OnError(void* display, XErrorReport* error)
{
    // Any error that reaches here would end the program (SDL passes them on to Xlib's
    // default, which exits): most often our window was destroyed under us.
    char name[160] = "";
    if (getErrorText != nullptr) getErrorText(display, error->errorCode, name, sizeof name);
    if (name[0] == '\0') std::snprintf(name, sizeof name, "%d", error->errorCode);
    char what[256];
    std::snprintf(what, sizeof what, "the window was lost (X error %s, request %d)", name,
                  error->requestCode);
    EndForLostDisplay(what);
}

}  // namespace

void WatchForLostDisplay()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver == nullptr || std::strcmp(driver, "x11") != 0) return;
    void* x11 = ::dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    const auto setError = reinterpret_cast<SetErrorHandler>(::dlsym(x11, "XSetErrorHandler"));
    const auto setIoError = reinterpret_cast<SetIoErrorHandler>(::dlsym(x11, "XSetIOErrorHandler"));
    getErrorText = reinterpret_cast<GetErrorText>(::dlsym(x11, "XGetErrorText"));
    if (setError != nullptr) setError(OnError);
    if (setIoError != nullptr) setIoError(OnIoError);
    // The library stays loaded as long as SDL keeps it; our reference goes.
    ::dlclose(x11);
}

}  // namespace cdx
