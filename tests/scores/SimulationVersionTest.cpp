// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The simulation version must change whenever the game's pictures do: it carries the
// start of the frame-hash digest that tests/game/FrameHashTest.cpp pins.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/SimulationVersion.h"
#include "support/GameRun.h"

TEST(SimulationVersion, ChangesWithThePinnedFrameDigest)
{
    std::ifstream in(std::string(KORVALD_SOURCE_DIR) + "/tests/game/FrameHashTest.cpp");
    ASSERT_TRUE(in) << "the frame-hash test is not where it was";
    std::stringstream text;
    text << in.rdbuf();
    std::smatch match;
    const std::string source = text.str();
    ASSERT_TRUE(
        std::regex_search(source, match, std::regex("kAllFramesDigest = \"([0-9a-f]{16})\"")));
    const std::string digest = match[1];
    EXPECT_NE(std::string(kSimulationVersion).find(digest.substr(0, 8)), std::string::npos)
        << "the frame digest is now " << digest
        << ": a recording may play into another game, so give kSimulationVersion "
           "(src/game/SimulationVersion.h) a new number and this digest's first 8 digits";
}

TEST(SimulationVersion, IsShownByTheGame)
{
    GameDir dir;
    const GameResult run = RunRaw(dir, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find(std::string("\n") + kSimulationVersion + "\n"), std::string::npos)
        << run.output;
}
