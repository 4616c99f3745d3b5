// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/MasterBus.h"

#include <algorithm>
#include <array>

namespace sound {
namespace {

// The gain comes down over 3 ms, in two averages of 1.5 ms each: an S-shaped fade that
// neither clicks nor smears the attack of the sound it makes room for.
constexpr int kBoxMicroseconds = 1500;
// A reduction stays 10 ms after the peak that caused it, so that the gain does not follow
// the single cycles of a low thump, then comes back up with a time constant of 150 ms.
constexpr int kExtraHoldMicroseconds = 10'000;
constexpr int kReleaseMicroseconds = 150'000;

// Values a quarter, a half and three quarters of the way from x[m] to x[m + 1], from
// x[m - 3] .. x[m + 4]: a windowed sinc (Lanczos, a = 4), each row summing to 1 in 1/16384
// units. Peaks of the wave between samples can be larger than either sample beside them.
constexpr int kTaps = 8;
constexpr int kTapsBefore = 3;
constexpr std::array<std::array<std::int32_t, kTaps>, 3> kBetween = {{
    {-247, 908, -2495, 14637, 4631, -1502, 516, -65},
    {-207, 979, -2720, 10140, 10140, -2720, 979, -207},
    {-65, 516, -1502, 4631, 14637, -2495, 908, -247},
}};
constexpr int kBetweenShift = 14;

int FramesOf(int sampleRate, int microseconds)
{
    return std::max(
        1, static_cast<int>(static_cast<long long>(sampleRate) * microseconds / 1'000'000));
}

std::int64_t Magnitude(std::int64_t value) { return value < 0 ? -value : value; }

}  // namespace

MasterBus::MasterBus(int sampleRate)
    : firstBox_(FramesOf(sampleRate, kBoxMicroseconds)),
      secondBox_(firstBox_),
      detectorLead_(kTaps - kTapsBefore - 1),
      // The averages reach back delay_ frames: the frame they protect must be among them.
      delay_(firstBox_ + secondBox_ - 2),
      hold_(delay_ + 1 + FramesOf(sampleRate, kExtraHoldMicroseconds)),
      latency_(detectorLead_ + delay_),
      releaseStep_(kGainOne / FramesOf(sampleRate, kReleaseMicroseconds)),
      history_(static_cast<std::size_t>(latency_ + kTaps)),
      holdQueue_(static_cast<std::size_t>(hold_) + 1),
      firstRing_(static_cast<std::size_t>(firstBox_)),
      secondRing_(static_cast<std::size_t>(secondBox_))
{
    Reset();
}

void MasterBus::Reset()
{
    written_ = 0;
    std::fill(history_.begin(), history_.end(), Frame{});
    holdHead_ = 0;
    holdCount_ = 0;
    released_ = kGainOne;
    std::fill(firstRing_.begin(), firstRing_.end(), kGainOne);
    std::fill(secondRing_.begin(), secondRing_.end(), kGainOne);
    firstSum_ = kGainOne * firstBox_;
    secondSum_ = kGainOne * secondBox_;
    smoothed_ = kGainOne;
}

const MasterBus::Frame& MasterBus::Input(std::int64_t index) const
{
    static const Frame silence;
    if (index < 0) return silence;
    return history_[static_cast<std::size_t>(index) % history_.size()];
}

std::int64_t MasterBus::PeakAround(std::int64_t index) const
{
    const Frame& here = Input(index);
    std::int64_t peak = std::max(Magnitude(here.left), Magnitude(here.right));
    for (const auto& taps : kBetween) {
        std::int64_t left = 0;
        std::int64_t right = 0;
        for (int k = 0; k < kTaps; ++k) {
            const Frame& at = Input(index - kTapsBefore + k);
            left += static_cast<std::int64_t>(at.left) * taps[static_cast<std::size_t>(k)];
            right += static_cast<std::int64_t>(at.right) * taps[static_cast<std::size_t>(k)];
        }
        peak =
            std::max({peak, Magnitude(left) >> kBetweenShift, Magnitude(right) >> kBetweenShift});
    }
    return peak;
}

std::int64_t MasterBus::HoldMinimum(std::int64_t index, std::int64_t gain)
{
    // A queue of gains that rise from front to back: the front is the least gain among
    // the last hold_ frames.
    const std::size_t size = holdQueue_.size();
    while (holdCount_ > 0 && holdQueue_[(holdHead_ + holdCount_ - 1) % size].gain >= gain) {
        --holdCount_;
    }
    holdQueue_[(holdHead_ + holdCount_) % size] = {index, gain};
    ++holdCount_;
    while (holdQueue_[holdHead_].index <= index - hold_) {
        holdHead_ = (holdHead_ + 1) % size;
        --holdCount_;
    }
    return holdQueue_[holdHead_].gain;
}

std::int64_t MasterBus::Release(std::int64_t held)
{
    if (held <= released_) {
        released_ = held;
    } else {
        // Rounded up, so that the gain reaches exactly one again rather than stalling a
        // hair below it.
        released_ += ((held - released_) * releaseStep_ + kGainOne - 1) / kGainOne;
    }
    return released_;
}

std::int64_t MasterBus::Smooth(std::int64_t released)
{
    // Rounding down keeps each average at or below the least gain it averages.
    const auto slot = static_cast<std::size_t>(written_);
    std::int64_t& first = firstRing_[slot % firstRing_.size()];
    firstSum_ += released - first;
    first = released;
    const std::int64_t once = firstSum_ / firstBox_;
    std::int64_t& second = secondRing_[slot % secondRing_.size()];
    secondSum_ += once - second;
    second = once;
    return secondSum_ / secondBox_;
}

void MasterBus::Process(std::span<const std::int32_t> in, std::span<std::int16_t> out)
{
    const std::size_t frames = std::min(in.size(), out.size()) / 2;
    for (std::size_t i = 0; i < frames; ++i) {
        history_[static_cast<std::size_t>(written_) % history_.size()] = {in[2 * i], in[2 * i + 1]};
        const std::int64_t detected = written_ - detectorLead_;
        const std::int64_t peak = PeakAround(detected);
        const std::int64_t needed = peak <= kCeiling ? kGainOne : kCeiling * kGainOne / peak;
        smoothed_ = Smooth(Release(HoldMinimum(detected, needed)));

        const Frame& leaving = Input(detected - delay_);
        // The gain keeps every frame within the ceiling; the clamp only guards the cast.
        const auto apply = [&](std::int32_t value) {
            const std::int64_t scaled = (value * smoothed_ + kGainOne / 2) >> 30;
            return static_cast<std::int16_t>(std::clamp<std::int64_t>(scaled, -kCeiling, kCeiling));
        };
        out[2 * i] = apply(leaving.left);
        out[2 * i + 1] = apply(leaving.right);
        ++written_;
    }
    if (out.size() > 2 * frames) std::fill(out.begin() + 2 * frames, out.end(), 0);
}

}  // namespace sound
