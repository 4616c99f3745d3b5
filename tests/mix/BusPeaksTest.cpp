// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The master bus's promise, measured on the samples it writes as the meter measures a
// rendered game: loud sums come out at most -1.5 dBFS, and at most -1 dBTP once the
// peaks between samples are counted.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <vector>

#include "Levels.h"
#include "sound/MasterBus.h"

namespace {

constexpr int kRate = 44100;
constexpr double kSamplePeakMost = -1.5;
constexpr double kRounding = 0.001;  // dB: what rounding to a whole sample value may add
constexpr double kTruePeakMost = -1.0;

double Sine(std::size_t i, double hertz, double amplitude)
{
    return amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kRate);
}

TEST(BusPeaks, LoudSumsStayUnderTheSampleAndTruePeakCeilings)
{
    const struct {
        const char* what;
        std::function<double(std::size_t)> f;
    } cases[] = {
        {"a loud low tone", [](std::size_t i) { return Sine(i, 110, 200000); }},
        {"a loud tone at a quarter of the rate",
         [](std::size_t i) { return Sine(i, 11025, 90000); }},
        {"a loud tone near the top", [](std::size_t i) { return Sine(i, 19000, 90000); }},
        {"a step out of silence", [](std::size_t i) { return i < 2000 ? 0.0 : 300000.0; }},
        {"a lone spike", [](std::size_t i) { return i == 3000 ? 2'000'000.0 : 0.0; }},
        {"a thump over a tone",
         [](std::size_t i) {
             const double thump =
                 i > 8000 ? Sine(i, 45, 150000) * std::exp(-(i - 8000.0) / 8000) : 0;
             return Sine(i, 440, 9000) + thump;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::int32_t> sums(2 * 2 * kRate);
        for (std::size_t i = 0; i < sums.size() / 2; ++i) {
            sums[2 * i] = static_cast<std::int32_t>(std::lround(c.f(i)));
            sums[2 * i + 1] = static_cast<std::int32_t>(std::lround(-c.f(i) / 2));
        }
        std::vector<std::int16_t> out(sums.size());
        sound::MasterBus(kRate).Process(sums, out);
        const mixmeter::Levels levels = mixmeter::Measure(out, kRate);
        EXPECT_LE(levels.samplePeakDbfs, kSamplePeakMost + kRounding);
        EXPECT_LE(levels.truePeakDbtp, kTruePeakMost);
    }
}

}  // namespace
