// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The last stage of every output: turns the summed mix (song plus sample voices, at the
// 16-bit scale but as wide as the sum gets) into 16-bit samples that never reach full
// scale. Below its ceiling the bus passes the mix through unchanged, only later by its
// look-ahead; louder stretches are turned down smoothly just before they arrive and let
// back up slowly, so a pile-up of explosions neither crackles nor makes the music pump.
//
// Plain integer arithmetic with no platform headers: every build (desktop, offline
// render, browser) gets the same samples from the same sums.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace sound {

class MasterBus {
public:
    // The loudest sample the bus lets out: -1.5 dBFS, with room left for the peaks that
    // form between samples once the sound is converted back to a wave.
    static constexpr std::int32_t kCeiling = 27571;
    static constexpr std::int64_t kGainOne = std::int64_t{1} << 30;

    explicit MasterBus(int sampleRate);

    // Frames between a sum going in and the same sound coming out.
    int LatencyFrames() const { return latency_; }

    // Takes in.size() / 2 stereo frames of interleaved sums and writes as many 16-bit
    // frames to `out` (out.size() == in.size()). Never allocates.
    void Process(std::span<const std::int32_t> in, std::span<std::int16_t> out);

    // Silence in the delay line and no gain reduction, as when newly made.
    void Reset();

    // The gain applied to the frame last written, kGainOne when nothing is turned down.
    std::int64_t CurrentGain() const { return smoothed_; }

private:
    struct Frame {
        std::int32_t left = 0;
        std::int32_t right = 0;
    };
    struct HeldGain {
        std::int64_t index = 0;
        std::int64_t gain = 0;
    };

    std::int64_t PeakAround(std::int64_t index) const;
    std::int64_t HoldMinimum(std::int64_t index, std::int64_t gain);
    std::int64_t Release(std::int64_t held);
    std::int64_t Smooth(std::int64_t released);
    const Frame& Input(std::int64_t index) const;

    int firstBox_;   // frames of the first smoothing average
    int secondBox_;  // frames of the second
    int detectorLead_;
    int delay_;                 // frames from the gain being known to its frame being written
    int hold_;                  // frames a reduction is held before it is released
    int latency_;               // detector lead plus delay
    std::int64_t releaseStep_;  // a 1/kGainOne share per frame toward the held gain

    std::int64_t written_ = 0;  // frames taken in so far
    std::vector<Frame> history_;
    std::vector<HeldGain> holdQueue_;  // rising gains, a ring of hold_ + 1 entries
    std::size_t holdHead_ = 0;
    std::size_t holdCount_ = 0;
    std::int64_t released_ = kGainOne;
    std::vector<std::int64_t> firstRing_;
    std::vector<std::int64_t> secondRing_;
    std::int64_t firstSum_ = 0;
    std::int64_t secondSum_ = 0;
    std::int64_t smoothed_ = kGainOne;
};

}  // namespace sound
