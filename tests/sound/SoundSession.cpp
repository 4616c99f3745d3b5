// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/SoundSession.h"

#include <algorithm>
#include <cstdlib>

namespace sound_test {
namespace {

// Finds the largest absolute sample in a range of interleaved stereo frames, with one template
// behind the 16-bit and 32-bit overloads. Frame n fills elements 2n and 2n + 1, so the range from
// 1 to 3 covers elements 2 to 5, and an end past the mix is cut to its size.
template <class Sample>
int PeakOf(const std::vector<Sample>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    int peak = 0;
    const std::size_t end = std::min(mix.size(), endFrame == SIZE_MAX ? SIZE_MAX : 2 * endFrame);
    for (std::size_t i = 2 * beginFrame; i < end; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
    }
    return peak;
}

}  // namespace

int Peak(const std::vector<std::int16_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    return PeakOf(mix, beginFrame, endFrame);
}

int Peak(const std::vector<std::int32_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    return PeakOf(mix, beginFrame, endFrame);
}

// An empty range has a peak of 0, so it counts as silent.
bool Silent(const std::vector<std::int16_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    return PeakOf(mix, beginFrame, endFrame) == 0;
}

bool Silent(const std::vector<std::int32_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    return PeakOf(mix, beginFrame, endFrame) == 0;
}

}  // namespace sound_test
