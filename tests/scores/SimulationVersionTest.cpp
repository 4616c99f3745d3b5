// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The simulation version must change whenever the game's pictures do: it is tied to the
// frame-hash digest that tests/game/FrameHashTest.cpp pins.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "game/SimulationVersion.h"
#include "support/GameRun.h"

namespace {

// The version and the digest of the pictures it was made with. Its number carries the
// start of that digest as the trace's earlier picture hash (FNV-1a) gave it; the hash is
// now XXH3, which changed every digest but no picture, so the version stayed. A new
// version goes back to carrying the start of the digest.
constexpr const char* kPinnedVersion = "s1-e0abe28d";
constexpr const char* kPinnedDigest = "446933c7b77f5ae8";

}  // namespace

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
    const std::string version = kSimulationVersion;
    if (digest == kPinnedDigest) {
        EXPECT_EQ(version, kPinnedVersion)
            << "the pictures are those of " << kPinnedVersion
            << "; if the version changed for another reason, pin it here with this digest";
    } else {
        EXPECT_NE(version.find(digest.substr(0, 8)), std::string::npos)
            << "the frame digest is now " << digest
            << ": a recording may play into another game, so give kSimulationVersion "
               "(src/game/SimulationVersion.h) a new number and this digest's first 8 digits";
    }
}

TEST(SimulationVersion, IsShownByTheGame)
{
    GameDir dir;
    const GameResult run = RunRaw(dir, {"--version"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.output.find(std::string("\n") + kSimulationVersion + "\n"), std::string::npos)
        << run.output;
}
