// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// One synthesized instrument sample, before a module writer quantizes it.
#include <cstddef>
#include <string>
#include <vector>

namespace audio {

struct SynthSample {
    std::string name;
    std::vector<float> pcm;  // mono, -1..1
    double rate = 0.0;       // samples per second the pcm was made at
    // The pitch (MIDI, fractional) the pcm sounds at when played at `rate`. Drums use the
    // note they are written as, so that note plays them unchanged.
    double rootMidi = 60.0;
    size_t loopStart = 0;
    size_t loopLength = 0;  // 0: plays once
    int volume = 64;        // default volume, 0..64
};

}  // namespace audio
