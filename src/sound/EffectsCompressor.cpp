// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/EffectsCompressor.h"

#include <algorithm>
#include <cmath>

namespace sound {
namespace {

// Fast enough to catch the second sound of a pile-up within its first few milliseconds,
// slow enough to come back up between bursts of fire without audible pumping.
constexpr int kAttackMicroseconds = 5'000;
constexpr int kReleaseMicroseconds = 150'000;

std::int64_t FramesOf(int sampleRate, int microseconds)
{
    return std::max<std::int64_t>(1, std::int64_t{sampleRate} * microseconds / 1'000'000);
}

// The largest x with x * x <= n. The square root of the double only gives a start, so
// every build ends at the same integer.
std::int64_t SquareRoot(std::int64_t n)
{
    if (n <= 0) return 0;
    auto x = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (x > 0 && x * x > n) --x;
    while ((x + 1) * (x + 1) <= n) ++x;
    return x;
}

}  // namespace

EffectsCompressor::EffectsCompressor(int sampleRate)
    : attack_(kGainOne / FramesOf(sampleRate, kAttackMicroseconds)),
      release_(kGainOne / FramesOf(sampleRate, kReleaseMicroseconds))
{
}

void EffectsCompressor::Reset()
{
    meanSquare_ = 0;
    gain_ = kGainOne;
}

std::int64_t EffectsCompressor::GainFor(std::int64_t level) const
{
    if (level <= kThreshold) return kGainOne;
    // 4:1 above the threshold: the gain is (threshold / level) to the power 3/4, taken as
    // a square root times a fourth root, each in kGainOne units.
    const std::int64_t ratio = (kThreshold * kGainOne) / level;
    const std::int64_t root = SquareRoot(ratio * kGainOne);
    const std::int64_t fourthRoot = SquareRoot(root * kGainOne);
    return (root * fourthRoot) / kGainOne;
}

void EffectsCompressor::Process(std::span<std::int32_t> sums)
{
    for (std::size_t i = 0; i + 1 < sums.size(); i += 2) {
        const std::int64_t left = sums[i];
        const std::int64_t right = sums[i + 1];
        const std::int64_t power = std::max(left * left, right * right);
        const std::int64_t rate = power > meanSquare_ ? attack_ : release_;
        meanSquare_ += (power - meanSquare_) / kGainOne * rate +
                       (power - meanSquare_) % kGainOne * rate / kGainOne;
        gain_ = GainFor(SquareRoot(meanSquare_));
        if (gain_ == kGainOne) continue;
        sums[i] = static_cast<std::int32_t>((left * gain_ + kGainOne / 2) >> 30);
        sums[i + 1] = static_cast<std::int32_t>((right * gain_ + kGainOne / 2) >> 30);
    }
}

}  // namespace sound
