// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/sdl/AlsaMessages.h"

#include <dlfcn.h>

namespace sound {
namespace {

// ALSA's snd_lib_error_handler_t and snd_lib_error_set_handler (null: ALSA's own).
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error,
                              const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

extern "C" void KeepAlsaMessageBack(const char*, int, const char*, int, const char*, ...) {}

SetErrorHandler FindSetErrorHandler()
{
    // The same library SDL loads (or has linked); our reference keeps it, and with it
    // the handler, loaded for as long as the program runs.
    void* alsa = ::dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (alsa == nullptr) return nullptr;
    return reinterpret_cast<SetErrorHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
}

}  // namespace

void RouteAlsaMessages(bool shown)
{
    static const SetErrorHandler setErrorHandler = FindSetErrorHandler();
    if (setErrorHandler != nullptr) setErrorHandler(shown ? nullptr : KeepAlsaMessageBack);
}

}  // namespace sound
