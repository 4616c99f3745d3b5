// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// `korvald-scores verify FILE`: a recording checked offline says the game overs the drawn
// game reached, or in one line why it cannot.
#include <gtest/gtest.h>

#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "support/Command.h"
#include "support/Files.h"

namespace {

// Runs the scores binary on a file in a scratch folder and returns its exit code with stdout and
// stderr merged. One test compares that output with the game overs `RecordDesktopGame` returned
// for the same recording; the other feeds it unusable files and expects a failure told in one
// line.
CommandResult Verify(const GameDir& dir, const std::string& file)
{
    return RunCommand(
        std::string(KORVALD_SCORES_BINARY) + " verify " + ShellQuote((dir.Path() / file).string()),
        "verify " + file);
}

}  // namespace

TEST(VerifyCommand, PrintsEveryGameOverTheDrawnGameReached)
{
    const DesktopGame run = RecordDesktopGame(1052687934, TwoGameKeys(), kTwoGameFrames);
    // Stops here otherwise: with no game overs the expected text would be empty and prove nothing.
    ASSERT_EQ(run.gameOvers.size(), 2u);
    GameDir dir;
    dir.Write("two.txt", run.recording);
    const CommandResult result = Verify(dir, "two.txt");
    EXPECT_EQ(result.exitCode, 0) << result.output;
    std::string expected;
    for (size_t i = 0; i < run.gameOvers.size(); ++i) {
        expected += "game " + std::to_string(i + 1) + ": score " +
                    std::to_string(run.gameOvers[i]) + " at frame " +
                    std::to_string(run.gameOverFrames[i]) + "\n";
    }
    // Compares the whole output, so a stray line, even on stderr, fails the test.
    EXPECT_EQ(result.output, expected);
}

TEST(VerifyCommand, SaysInOneLineWhyItCannot)
{
    GameDir dir;
    dir.Write("title.txt", "seed 4\n10 space down\n");  // held on the title for ever
    dir.Write("noseed.txt", "10 space down\n11 space up\n");
    dir.Write("garbage.txt", "seed 1\nfire at will\n");
    dir.Write("other.txt", "seed 1\nversion s0-00000000\n5 space down\n6 space up\n");
    // 2u << 20 is 2,097,152 characters with no newline, after a valid seed line.
    dir.Write("long.txt", "seed 1\n" + std::string(2u << 20, '#'));
    // missing.txt is never written above, so its case covers a file that does not exist.
    const struct {
        const char* file;
        const char* says;
    } cases[] = {
        {"title.txt", "no game in it is over"},
        {"noseed.txt", "no 'seed' line"},
        {"garbage.txt", "recording:2:"},
        {"other.txt", "version s0-00000000"},
        {"long.txt", "longer than"},
        {"missing.txt", "missing.txt"},
    };
    for (const auto& c : cases) {
        const CommandResult result = Verify(dir, c.file);
        EXPECT_EQ(result.exitCode, 1) << c.file << ": " << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos) << c.file << ": " << result.output;
        // An empty needle counts every line.
        EXPECT_EQ(CountLines(result.output, ""), 1) << result.output;
    }
    // Leaving out FILE exits with 2, distinct from the 1 for a file that fails.
    const CommandResult none = RunCommand(std::string(KORVALD_SCORES_BINARY) + " verify", "verify");
    EXPECT_EQ(none.exitCode, 2) << none.output;
}
