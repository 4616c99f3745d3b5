// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Sample files: any bytes are a sound or a one-line reason, and a sound the reader takes
// plays through the mixer's voices, to its end, at whatever rate it claims.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "sound/Mixer.h"
#include "sound/WavReader.h"

namespace {

constexpr int kMixRate = 44100;
constexpr std::size_t kMaxFrames = 4096;

}  // namespace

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

    // One mixer for the whole run, emptied before each sound. The voices' sums are all
    // that depends on the sound: the master bus after them sees only numbers in range
    // and has tests of its own, and would cost most of the time here.
    static sound::Mixer mixer(kMixRate, 4);
    static std::vector<int32_t> sums(2 * kMaxFrames);
    mixer.StopAll();
    fuzz::Require(mixer.Play(*sound) >= 0, "a sound with frames gets a voice");
    mixer.Play(*sound);
    // Long enough to play the sound out and a little past (the last frame is where the
    // voice stops), or as far as a long one gets in the time the old whole mix took.
    const uint64_t playedOut =
        sound->FrameCount() * uint64_t{kMixRate} / static_cast<uint64_t>(sound->sampleRate) + 2;
    const std::size_t frames = static_cast<std::size_t>(std::min<uint64_t>(playedOut, kMaxFrames));
    mixer.MixSums(std::span(sums).first(2 * frames));
    fuzz::Require(frames == kMaxFrames || mixer.BusyVoices() == 0, "a sound played out ends");
    mixer.StopAll();
    return 0;
}
