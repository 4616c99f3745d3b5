// The page's sound output: WebAudio pulls 16-bit stereo frames from our mixer. The page
// and the game share one thread, so the mixer needs no lock.
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <span>

#include "cdx/web/WebBridge.h"
#include "sound/AudioDevice.h"
#include "sound/Mixer.h"

namespace sound {
namespace {

Mixer*& OpenMixer()
{
    static Mixer* mixer = nullptr;
    return mixer;
}

}  // namespace

std::unique_ptr<AudioDevice> AudioDevice::Open(Mixer& mixer, std::string& error)
{
    OpenMixer() = &mixer;
    if (korvald_web_audio_start(mixer.MixRate()) == 0) {
        OpenMixer() = nullptr;
        error = "the page has no sound output";
        return nullptr;
    }
    return std::unique_ptr<AudioDevice>(new AudioDevice(1));
}

AudioDevice::~AudioDevice()
{
    (void)id_;  // one output only: the page's
    OpenMixer() = nullptr;
}

void AudioDevice::Lock() {}

void AudioDevice::Unlock() {}

}  // namespace sound

// Called by the page's sound output for `frames` stereo frames; silence when no mixer.
extern "C" EMSCRIPTEN_KEEPALIVE void korvald_web_mix(std::int16_t* out, int frames)
{
    std::span<std::int16_t> buffer(out, static_cast<std::size_t>(frames) * 2);
    if (sound::OpenMixer() == nullptr) {
        std::fill(buffer.begin(), buffer.end(), std::int16_t{0});
        return;
    }
    sound::OpenMixer()->Mix(buffer);
}
