// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <vector>

#include "game/step/Random.h"

namespace {

std::vector<int32_t> Draw(int count)
{
    std::vector<int32_t> values;
    for (int i = 0; i < count; ++i) values.push_back(Random());
    return values;
}

TEST(Random, ASeedGivesTheSameSequenceAgain)
{
    Randomize(12345);
    const auto first = Draw(50);
    Randomize(99);
    const auto other = Draw(50);
    Randomize(12345);
    EXPECT_EQ(Draw(50), first);
    EXPECT_NE(other, first);
}

// The values are the standard 32-bit Mersenne Twister's, shifted right by one, so a
// recorded game replays the same on every machine.
TEST(Random, IsTheMersenneTwisterShiftedRightByOne)
{
    Randomize(5489);
    EXPECT_EQ(Random(), 3499211612u >> 1);
    for (int i = 2; i < 10000; ++i) Random();
    EXPECT_EQ(Random(), static_cast<int32_t>(4123659995u >> 1));
}

}  // namespace
