// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The sample voices' own bus, before the effects volume: when shots and explosions pile
// up, their sum is turned down (4:1 above a level that no one sound reaches alone), so
// heavy fire does not bury the music; a sound on its own passes untouched. Plain integer
// arithmetic, the same on every build.
#include <cstdint>
#include <span>

namespace sound {

class EffectsCompressor {
public:
    // Above this level (a smoothed root mean square, 16-bit scale: -8 dBFS) the sum is
    // turned down. The game's shot reaches about -8.5 dBFS, its explosion -9.1.
    static constexpr std::int64_t kThreshold = 13000;
    static constexpr std::int64_t kGainOne = std::int64_t{1} << 30;

    explicit EffectsCompressor(int sampleRate);

    // Turns down interleaved stereo sums in place.
    void Process(std::span<std::int32_t> sums);

    // Back to silence, as when newly made.
    void Reset();

    // The gain applied to the frame last processed, kGainOne when nothing is turned down.
    std::int64_t CurrentGain() const { return gain_; }

private:
    std::int64_t GainFor(std::int64_t level) const;

    std::int64_t attack_;   // kGainOne shares per frame toward a louder level
    std::int64_t release_;  // and toward a quieter one
    std::int64_t meanSquare_ = 0;
    std::int64_t gain_ = kGainOne;
};

}  // namespace sound
