// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The master bus: a plain delay below its ceiling, a smooth limiter above it, never a
// sample at full scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <vector>

#include "sound/MasterBus.h"

namespace {

using sound::MasterBus;

constexpr int kRate = 44100;
// What the bus promises, whatever its constants say: no sample louder than -1.5 dBFS
// (to the nearest sample value).
const int kLoudestSample = static_cast<int>(std::lround(32768 * std::pow(10.0, -1.5 / 20)));

// Interleaved stereo sums: `frames` frames of left = f(i), right = -f(i) / 2.
std::vector<std::int32_t> Signal(std::size_t frames, const std::function<double(std::size_t)>& f)
{
    std::vector<std::int32_t> sums(2 * frames);
    for (std::size_t i = 0; i < frames; ++i) {
        sums[2 * i] = static_cast<std::int32_t>(std::lround(f(i)));
        sums[2 * i + 1] = static_cast<std::int32_t>(std::lround(-f(i) / 2));
    }
    return sums;
}

double Sine(std::size_t i, double hertz, double amplitude, int rate = kRate)
{
    return amplitude * std::sin(2.0 * std::numbers::pi * hertz * static_cast<double>(i) / rate);
}

// Deterministic noise in -1..1.
double Noise(std::size_t i)
{
    std::uint32_t x = static_cast<std::uint32_t>(i) * 2654435761u + 12345u;
    x ^= x >> 15;
    x *= 2246822519u;
    x ^= x >> 13;
    return static_cast<double>(x) / 2147483648.0 - 1.0;
}

// Runs `sums` through a new bus in blocks of `block` frames.
std::vector<std::int16_t> Through(MasterBus& bus, const std::vector<std::int32_t>& sums,
                                  std::size_t block = 1024)
{
    std::vector<std::int16_t> out(sums.size());
    for (std::size_t done = 0; done < sums.size(); done += 2 * block) {
        const std::size_t count = std::min(2 * block, sums.size() - done);
        bus.Process(std::span(sums).subspan(done, count), std::span(out).subspan(done, count));
    }
    return out;
}

TEST(MasterBus, BelowItsCeilingPassesTheMixThroughLater)
{
    const struct {
        const char* what;
        std::vector<std::int32_t> sums;
    } cases[] = {
        {"music-like", Signal(30000,
                              [](std::size_t i) {
                                  return Sine(i, 110, 12000) + Sine(i, 1750, 6000) +
                                         4000 * Noise(i);
                              })},
        {"a slow tone up to the ceiling",
         Signal(5000, [](std::size_t i) { return Sine(i, 50, MasterBus::kCeiling - 16); })},
        {"silence", std::vector<std::int32_t>(4000, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (std::size_t block : {1u, 7u, 1024u, 100000u}) {
            SCOPED_TRACE(block);
            MasterBus bus(kRate);
            const auto latency = static_cast<std::size_t>(bus.LatencyFrames());
            const auto out = Through(bus, c.sums, block);
            ASSERT_TRUE(std::all_of(out.begin(), out.begin() + 2 * latency,
                                    [](std::int16_t v) { return v == 0; }));
            for (std::size_t i = 2 * latency; i < out.size(); ++i) {
                ASSERT_EQ(out[i], c.sums[i - 2 * latency]) << "sample " << i;
            }
            EXPECT_EQ(bus.CurrentGain(), MasterBus::kGainOne);
        }
    }
}

TEST(MasterBus, NothingEverReachesPastTheCeiling)
{
    const struct {
        const char* what;
        std::function<double(std::size_t)> f;
    } cases[] = {
        {"sixteen voices at full scale", [](std::size_t i) { return 16 * 32767.0 * Noise(i); }},
        {"a lone spike", [](std::size_t i) { return i == 3000 ? 2'000'000.0 : 0.0; }},
        {"a step out of silence", [](std::size_t i) { return i < 2000 ? 0.0 : 300000.0; }},
        {"a loud tone near the top", [](std::size_t i) { return Sine(i, 19000, 90000); }},
        {"a thump over a tone",
         [](std::size_t i) {
             const double thump =
                 i > 8000 ? Sine(i, 45, 150000) * std::exp(-(i - 8000.0) / 8000) : 0;
             return Sine(i, 440, 9000) + thump;
         }},
    };
    for (int rate : {8000, 44100, 192000}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << rate);
            MasterBus bus(rate);
            const auto sums = Signal(static_cast<std::size_t>(rate), c.f);
            const auto out = Through(bus, sums);
            const auto loudest =
                std::ranges::max(out, {}, [](std::int16_t v) { return std::abs(v); });
            EXPECT_LE(std::abs(loudest), kLoudestSample);
        }
    }
}

TEST(MasterBus, TurnsDownJustEnoughAndSmoothly)
{
    // A quiet tone, then two seconds of a loud one, then the quiet tone again.
    const auto sums = Signal(4 * kRate, [](std::size_t i) {
        const bool loud = i >= kRate && i < 3 * kRate;
        return Sine(i, 220, loud ? 60000 : 5000);
    });
    MasterBus bus(kRate);
    std::vector<std::int64_t> gains;
    std::vector<std::int16_t> out(sums.size());
    for (std::size_t i = 0; i < sums.size(); i += 2) {
        bus.Process(std::span(sums).subspan(i, 2), std::span(out).subspan(i, 2));
        gains.push_back(bus.CurrentGain());
    }
    // Settled in the loud stretch the tone peaks close under the ceiling, not far below.
    const auto settled = std::span(out).subspan(4 * kRate, 2 * kRate);
    const int peak =
        std::abs(std::ranges::max(settled, {}, [](std::int16_t v) { return std::abs(v); }));
    EXPECT_GT(peak, MasterBus::kCeiling * 9 / 10);
    EXPECT_LE(peak, MasterBus::kCeiling);

    // The gain never jumps: the largest step of one frame is a small share of the way down.
    std::int64_t largestStep = 0;
    for (std::size_t i = 1; i < gains.size(); ++i) {
        largestStep = std::max(largestStep, std::abs(gains[i] - gains[i - 1]));
    }
    EXPECT_LT(largestStep, MasterBus::kGainOne / 50);

    // Half a second after the loud tone it is nearly all the way back, and in the last
    // second exactly: the quiet tone comes through untouched again.
    EXPECT_GT(gains[3 * kRate + kRate / 2], MasterBus::kGainOne * 9 / 10);
    const auto latency = static_cast<std::size_t>(bus.LatencyFrames());
    for (std::size_t i = 2 * 3 * kRate + 2 * kRate; i < out.size(); ++i) {
        ASSERT_EQ(out[i], sums[i - 2 * latency]) << "sample " << i;
    }
}

TEST(MasterBus, ResetForgetsEverythingAndTheSameSumsGiveTheSameSamples)
{
    const auto sums = Signal(20000, [](std::size_t i) { return 100000 * Noise(i); });
    MasterBus bus(kRate);
    const auto first = Through(bus, sums, 333);
    bus.Reset();
    EXPECT_EQ(bus.CurrentGain(), MasterBus::kGainOne);
    EXPECT_EQ(Through(bus, sums, 1024), first);
}

}  // namespace
