// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Sample files: any bytes are a sound or a one-line reason, and a sound the reader takes
// plays through the mixer at whatever rate it claims.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sound/Mixer.h"
#include "sound/WavReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    const auto sound = sound::ReadWav({data, size}, error);
    if (!sound) {
        fuzz::Require(!error.empty() && error.find('\n') == std::string::npos,
                      "a refused file gets one line");
        return 0;
    }
    fuzz::Require(sound->channels == 1 || sound->channels == 2, "mono or stereo");
    fuzz::Require(sound->sampleRate > 0, "a positive rate");
    fuzz::Require(sound->FrameCount() > 0 &&
                      sound->samples.size() % static_cast<size_t>(sound->channels) == 0,
                  "whole frames");

    sound::Mixer mixer(44100, 4);
    fuzz::Require(mixer.Play(*sound) >= 0, "a sound with frames gets a voice");
    mixer.Play(*sound);
    std::vector<int16_t> out(2 * 2048);
    mixer.Mix(out);
    mixer.Mix(out);
    return 0;
}
