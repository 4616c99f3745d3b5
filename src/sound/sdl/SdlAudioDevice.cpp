// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <SDL.h>

#include <span>

#include "sound/AudioDevice.h"
#include "sound/Mixer.h"
#include "sound/SoundSystem.h"
#include "sound/sdl/AlsaMessages.h"

namespace sound {
namespace {

// About 23 ms at 44100 Hz: short enough that a shot is heard with its frame.
constexpr Uint16 kDeviceBufferFrames = 1024;

// SDL holds the device lock while it calls this.
void MixInto(void* userdata, Uint8* stream, int length)
{
    auto* mixer = static_cast<Mixer*>(userdata);
    mixer->Mix(std::span(reinterpret_cast<std::int16_t*>(stream),
                         static_cast<std::size_t>(length) / sizeof(std::int16_t)));
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string& error)
{
    RouteAlsaMessages(LibraryMessagesShown());
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec wanted{};
    wanted.freq = mixer.MixRate();
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = kDeviceBufferFrames;
    wanted.callback = MixInto;
    wanted.userdata = &mixer;
    // No changes allowed: SDL converts to whatever the hardware wants.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
    if (id == 0) {
        error = std::string("cannot open an audio device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    SDL_PauseAudioDevice(id, 0);
    return std::unique_ptr<AudioDevice>(new AudioDevice(id));
}

AudioDevice::~AudioDevice()
{
    SDL_CloseAudioDevice(id_);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::Lock() { SDL_LockAudioDevice(id_); }

void AudioDevice::Unlock() { SDL_UnlockAudioDevice(id_); }

}  // namespace sound
