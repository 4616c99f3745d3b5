// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The browser build writes the trace's floats without to_chars; its text must be the
// desktop's, character for character, or the traces would differ.
#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "app/ShortestFloat.h"
#include "app/Trace.h"

namespace {

std::string ToChars(float value)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    return std::string(buffer, end);
}

float FromBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST(ShortestFloat, GameValuesAndEdgesMatchToChars)
{
    const float values[] = {0.0f,
                            -0.0f,
                            1.0f,
                            1.3f,
                            1.25f,
                            277.0f,
                            -3.5f,
                            0.1f,
                            0.0001f,
                            0.00012f,
                            1e-5f,
                            100000.f,
                            123456.f,
                            1234567.f,
                            1e7f,
                            3e38f,
                            1e-38f,
                            1e-45f,
                            16777216.f,
                            0.3f,
                            2.0f / 3.0f,
                            std::numeric_limits<float>::max(),
                            std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    for (float value : values) EXPECT_EQ(ShortestFloatText(value), ToChars(value)) << value;
}

TEST(ShortestFloat, SpreadOfBitPatternsMatchesToChars)
{
    // Every sign and exponent, with mantissas that walk the whole range.
    int mismatches = 0;
    for (uint64_t bits = 0; bits < (uint64_t{1} << 32); bits += 65521) {
        const float value = FromBits(static_cast<uint32_t>(bits));
        if (value != value) continue;  // the text of a NaN is not part of the trace
        if (ShortestFloatText(value) != ToChars(value) && ++mismatches < 10) {
            ADD_FAILURE() << "bits " << bits << ": " << ShortestFloatText(value) << " vs "
                          << ToChars(value);
        }
    }
    EXPECT_EQ(mismatches, 0);
}

// Six significant digits would write two different states the same: the desktop's trace
// must say exactly which float it holds, in as few digits as that takes.
TEST(TraceFloats, TheDesktopWritesTheShortestTextThatReadsBackExactly)
{
    const struct {
        float value;
        const char* text;
    } cases[] = {
        {2.3999999f, "2.3999999"},  // a shot's speed one step short of 2.4
        {2.4f, "2.4"},
        {10.000003f, "10.000003"},  // a shot's top speed
        {1234567.f, "1234567"},
        {0.1f, "0.1"},
        {-3.5f, "-3.5"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.value), c.text);
        EXPECT_EQ(std::strtof(FormatFloat(c.value).c_str(), nullptr), c.value) << c.text;
    }
}

}  // namespace
