// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The page's sound output: WebAudio pulls 16-bit stereo frames through the same mix
// every output uses. The page and the game share one thread, so no lock is needed.
#include <emscripten.h>

#include <cstdint>

#include "sound/AudioDevice.h"
#include "sound/Mixer.h"
#include "sound/SoundSystem.h"
#include "sound/web/WebAudioBridge.h"

namespace sound {

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string& error)
{
    if (korvald_web_audio_start(mixer.MixRate()) == 0) {
        error = "the page has no sound output";
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(1));
}

AudioDevice::~AudioDevice() { (void)id_; }  // one output only: the page's

void AudioDevice::Lock() {}

void AudioDevice::Unlock() {}

}  // namespace sound

// Called by the page's sound output for `frames` stereo frames: silence before the sound
// starts and after it stops.
extern "C" EMSCRIPTEN_KEEPALIVE void korvald_web_mix(std::int16_t* out, int frames)
{
    sound::Mix(out, frames);
}
