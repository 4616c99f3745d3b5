// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The voices' compressor: one sound alone passes untouched, pile-ups are turned down 4:1
// and let back up.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "sound/EffectsCompressor.h"

namespace {

using sound::EffectsCompressor;

constexpr int kRate = 44100;
constexpr double kThreshold = EffectsCompressor::kThreshold;

std::vector<std::int32_t> Tone(std::size_t frames, double amplitude, double hertz = 220)
{
    std::vector<std::int32_t> sums(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        const double v =
            amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / kRate);
        sums[2 * i] = static_cast<std::int32_t>(std::lround(v));
        sums[2 * i + 1] = static_cast<std::int32_t>(std::lround(-v / 3));
    }
    return sums;
}

double RmsOfLeft(const std::vector<std::int32_t>& sums, std::size_t beginFrame)
{
    double sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 2 * beginFrame; i < sums.size(); i += 2, ++count)
        sum += 1.0 * sums[i] * sums[i];
    return std::sqrt(sum / static_cast<double>(count));
}

TEST(EffectsCompressor, WhatNeverPassesTheThresholdIsUntouched)
{
    for (const double hertz : {45.0, 440.0, 9000.0}) {
        SCOPED_TRACE(hertz);
        EffectsCompressor compressor(kRate);
        const auto sums = Tone(kRate, kThreshold, hertz);
        auto out = sums;
        compressor.Process(out);
        EXPECT_EQ(out, sums);
    }
}

TEST(EffectsCompressor, TurnsPileUpsDownFourToOne)
{
    // Steady tones 6, 12 and 24 dB over the tone that just reaches the threshold: above
    // it every 4 dB more in is 1 dB more out.
    const auto settledDb = [](double overDb) {
        EffectsCompressor compressor(kRate);
        auto sums = Tone(kRate, kThreshold * std::pow(10.0, overDb / 20));
        compressor.Process(sums);
        return 20 * std::log10(RmsOfLeft(sums, kRate / 2));
    };
    const double atThreshold = settledDb(0);
    const double over6 = settledDb(6);
    const double over12 = settledDb(12);
    const double over24 = settledDb(24);
    EXPECT_LT(over6 - atThreshold, 2.0);
    EXPECT_NEAR(over12 - over6, 1.5, 0.2);
    EXPECT_NEAR(over24 - over12, 3.0, 0.2);
}

TEST(EffectsCompressor, LetsBackUpSmoothlyAfterAPileUp)
{
    EffectsCompressor compressor(kRate);
    // Four loud sounds at once, out of silence.
    auto loud = Tone(kRate / 2, 4 * kThreshold);
    std::vector<std::int64_t> gains;
    for (std::size_t i = 0; i < loud.size(); i += 2) {
        compressor.Process(std::span(loud).subspan(i, 2));
        gains.push_back(compressor.CurrentGain());
    }
    std::int64_t largestStep = 0;
    for (std::size_t i = 1; i < gains.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(gains[i] - gains[i - 1]));
    }
    EXPECT_LT(largestStep, EffectsCompressor::kGainOne / 20) << "no click as it comes down";

    // Two seconds later a single quiet sound comes through as it is.
    auto gap = std::vector<std::int32_t>(4 * kRate, 0);
    compressor.Process(gap);
    const auto quiet = Tone(kRate / 4, kThreshold / 2);
    auto out = quiet;
    compressor.Process(out);
    EXPECT_EQ(out, quiet);

    compressor.Process(loud);
    compressor.Reset();
    out = quiet;
    compressor.Process(out);
    EXPECT_EQ(out, quiet) << "reset forgets the pile-up at once";
}

}  // namespace
