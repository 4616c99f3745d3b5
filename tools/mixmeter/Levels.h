// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Loudness and peaks of 16-bit stereo sound, measured as broadcasters do (EBU R128 with
// libebur128): integrated loudness, loudness range, true peak, plus plain sample counts.
#include <cstddef>
#include <cstdint>
#include <span>

namespace mixmeter {

struct Levels {
    double integratedLufs = 0.0;  // -inf (as -HUGE_VAL) for silence
    double rangeLu = 0.0;
    double maxShortTermLufs = 0.0;  // loudest 3 s
    double truePeakDbtp = 0.0;      // loudest channel, 4x oversampled
    double samplePeakDbfs = 0.0;
    std::size_t fullScaleSamples = 0;  // values of -32768 or 32767
    std::size_t secondsWithFullScale = 0;
    double seconds = 0.0;
};

// `stereo` is interleaved left/right at `sampleRate`.
Levels Measure(std::span<const std::int16_t> stereo, int sampleRate);

// The loudest 400 ms of `stereo` (momentary loudness, LUFS), stepped every 10 ms; -inf
// (as -HUGE_VAL) when shorter than 400 ms or silent.
double MaxMomentaryLufs(std::span<const std::int16_t> stereo, int sampleRate);

}  // namespace mixmeter
