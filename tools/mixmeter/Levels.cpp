// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Levels.h"

#include <ebur128.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace mixmeter {
namespace {

// Turns interleaved 16-bit stereo into loudness and peak figures by driving libebur128. Measure
// feeds the sound through one state in small steps, reads the results from it, then walks the raw
// samples again to count full-scale values second by second. MaxMomentaryLufs is a separate pass
// with its own state and a finer step. Both own their state through a unique_ptr with this
// deleter, so every return path frees it.
struct StateDeleter {
    void operator()(ebur128_state* state) const { ebur128_destroy(&state); }
};

double Db(double linear)
{
    // The logarithm of 0 is not finite, so digital silence is mapped to -inf explicitly. A linear
    // 1.0 gives 0 dB and 0.5 gives about -6.02 dB.
    return linear > 0.0 ? 20.0 * std::log10(linear) : -std::numeric_limits<double>::infinity();
}

bool AtFullScale(std::int16_t value)
{
    return value == std::numeric_limits<std::int16_t>::min() ||
           value == std::numeric_limits<std::int16_t>::max();
}

}  // namespace

Levels Measure(std::span<const std::int16_t> stereo, int sampleRate)
{
    Levels levels;
    const std::size_t frames = stereo.size() / 2;
    const auto rate = static_cast<std::size_t>(sampleRate);
    levels.seconds = static_cast<double>(frames) / sampleRate;
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, static_cast<unsigned long>(sampleRate),
                     EBUR128_MODE_I | EBUR128_MODE_LRA | EBUR128_MODE_S | EBUR128_MODE_TRUE_PEAK));
    if (!state) return levels;

    // Fed a tenth of a second at a time, so that the loudest 3 s window is read as it goes.
    levels.maxShortTermLufs = -std::numeric_limits<double>::infinity();
    // At least one frame, since a rate below 10 would give a step of 0 and the loop would never
    // advance.
    const std::size_t step = std::max<std::size_t>(rate / 10, 1);
    for (std::size_t done = 0; done < frames; done += step) {
        const std::size_t count = std::min(step, frames - done);
        ebur128_add_frames_short(state.get(), stereo.data() + 2 * done, count);
        double shortTerm = 0.0;
        // Until 3 s have been fed the window is not yet full, so no reading is taken. At 48000 Hz
        // the step is 4800 frames and the first reading comes at 144000 frames, after the 30th
        // step; shorter sound keeps -inf.
        if (done + count >= 3 * rate &&
            ebur128_loudness_shortterm(state.get(), &shortTerm) == EBUR128_SUCCESS) {
            levels.maxShortTermLufs = std::max(levels.maxShortTermLufs, shortTerm);
        }
    }
    ebur128_loudness_global(state.get(), &levels.integratedLufs);
    ebur128_loudness_range(state.get(), &levels.rangeLu);
    double truePeak = 0.0;
    double samplePeak = 0.0;
    for (unsigned channel = 0; channel < 2; ++channel) {
        double value = 0.0;
        if (ebur128_true_peak(state.get(), channel, &value) == EBUR128_SUCCESS) {
            truePeak = std::max(truePeak, value);
        }
        if (ebur128_sample_peak(state.get(), channel, &value) == EBUR128_SUCCESS) {
            samplePeak = std::max(samplePeak, value);
        }
    }
    levels.truePeakDbtp = Db(truePeak);
    levels.samplePeakDbfs = Db(samplePeak);

    for (std::size_t second = 0; second * rate < frames; ++second) {
        // Indexes count samples, two per frame: at 48000 Hz second 1 spans samples 96000 to
        // 192000. The last block is cut at the end of the sound.
        const std::size_t begin = 2 * second * rate;
        const std::size_t end = std::min(stereo.size(), begin + 2 * rate);
        const auto full = static_cast<std::size_t>(
            std::count_if(stereo.begin() + begin, stereo.begin() + end, AtFullScale));
        levels.fullScaleSamples += full;
        if (full > 0) ++levels.secondsWithFullScale;
    }
    return levels;
}

double MaxMomentaryLufs(std::span<const std::int16_t> stereo, int sampleRate)
{
    double loudest = -std::numeric_limits<double>::infinity();
    std::unique_ptr<ebur128_state, StateDeleter> state(
        ebur128_init(2, static_cast<unsigned long>(sampleRate), EBUR128_MODE_M));
    if (!state) return loudest;
    const std::size_t frames = stereo.size() / 2;
    // 400 ms in frames, 19200 at 48000 Hz; readings before that are skipped because the window is
    // still filling.
    const auto window = static_cast<std::size_t>(sampleRate) * 4 / 10;
    const std::size_t step = std::max<std::size_t>(static_cast<std::size_t>(sampleRate) / 100, 1);
    for (std::size_t done = 0; done < frames; done += step) {
        const std::size_t count = std::min(step, frames - done);
        ebur128_add_frames_short(state.get(), stereo.data() + 2 * done, count);
        double momentary = 0.0;
        if (done + count >= window &&
            ebur128_loudness_momentary(state.get(), &momentary) == EBUR128_SUCCESS) {
            loudest = std::max(loudest, momentary);
        }
    }
    return loudest;
}

}  // namespace mixmeter
