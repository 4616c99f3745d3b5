// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The verifier in this process: recordings the desktop game made play again into the
// scores that game showed, one check after another in one process.
#include <gtest/gtest.h>
#include <unistd.h>

#include "ScoresSupport.h"
#include "scores/Recording.h"
#include "scores/Verifier.h"

using scores::ParsedRecording;
using scores::ParseRecording;
using scores::Verification;

namespace {

// The verifier plays in the working directory; each test gets a fresh one with the art.
class InScratchDir : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    static Verification Play(const std::string& recording, int game,
                             int64_t maxFrames = scores::kMaxRecordingFrames)
    {
        const ParsedRecording parsed = ParseRecording(recording);
        EXPECT_EQ(parsed.problem, ParsedRecording::Problem::None) << parsed.message;
        return scores::Verify(parsed.script, game, maxFrames);
    }

    GameDir dir_;
    std::filesystem::path previous_;
};

TEST_F(InScratchDir, BothGamesOfADesktopRunPlayIntoTheScoresItShowed)
{
    // The slowest seed found for these keys: its first game is over only at frame 3416,
    // later than a fixed second start at 3600 allowed for (the title comes back 250
    // frames after a game over).
    const DesktopGame run = RecordDesktopGame(1052687934, TwoGameKeys(), kTwoGameFrames);
    ASSERT_EQ(run.gameOvers.size(), 2u) << "the run should hold two whole games";
    ASSERT_GT(run.gameOvers[0], 0);
    for (int game = 0; game < 2; ++game) {
        const Verification v = Play(run.recording, game);
        EXPECT_EQ(v.outcome, Verification::Outcome::GameOver) << "game " << game;
        EXPECT_EQ(v.score, run.gameOvers[game]) << "game " << game;
        EXPECT_EQ(v.frames, run.gameOverFrames[game]) << "game " << game;
        EXPECT_EQ(v.gameOvers, game + 1);
    }
    // A third game was never played.
    const Verification third = Play(run.recording, 2, kTwoGameFrames);
    EXPECT_EQ(third.outcome, Verification::Outcome::NotFinished);
    EXPECT_EQ(third.gameOvers, 2);
}

TEST_F(InScratchDir, ChecksInOneProcessDoNotLeakIntoEachOther)
{
    const DesktopGame a = RecordDesktopGame(5, OneGameKeys(), kOneGameFrames);
    const DesktopGame b = RecordDesktopGame(6, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(a.gameOvers.size(), 1u);
    ASSERT_EQ(b.gameOvers.size(), 1u);
    ASSERT_NE(a.gameOvers[0], b.gameOvers[0]) << "pick seeds whose games differ";
    for (const DesktopGame* run : {&a, &b, &a, &b}) {
        const Verification v = Play(run->recording, 0);
        EXPECT_EQ(v.score, run->gameOvers[0]);
        EXPECT_EQ(v.frames, run->gameOverFrames[0]);
    }
}

TEST_F(InScratchDir, ARunThatEndsBeforeItsGameOverIsNotFinished)
{
    const DesktopGame run = RecordDesktopGame(9, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(run.gameOverFrames.size(), 1u);
    const int64_t over = run.gameOverFrames[0];
    // Closed by the player a frame before the end.
    const Verification closed = Play(run.recording + std::to_string(over - 1) + " close\n", 0);
    EXPECT_EQ(closed.outcome, Verification::Outcome::NotFinished);
    EXPECT_EQ(closed.gameOvers, 0);
    // Closed right after: the game over counts.
    const Verification after = Play(run.recording + std::to_string(over + 1) + " close\n", 0);
    EXPECT_EQ(after.outcome, Verification::Outcome::GameOver);
    // The frame cap ends a check as the player's close does.
    const Verification capped = Play(run.recording, 0, over - 1);
    EXPECT_EQ(capped.outcome, Verification::Outcome::NotFinished);
    EXPECT_EQ(capped.frames, over - 1);
}

// A check stops once the title has polled the recording's last keys. Each set of keys
// here is played by the desktop game to the frame cap, and its first two games checked:
// the answers must be the drawn game's.
TEST_F(InScratchDir, StoppingWhereTheTitleWaitsChangesNoAnswer)
{
    constexpr long kCap = kTwoGameFrames;
    constexpr uint32_t kSeed = 9;
    const std::string game = OneGameKeys();
    const DesktopGame first = RecordDesktopGame(kSeed, game, kOneGameFrames);
    ASSERT_EQ(first.gameOverFrames.size(), 1u);
    const int64_t over = first.gameOverFrames[0];
    const auto at = [](int64_t frame, const char* line) {
        return std::to_string(frame) + " " + line + "\n";
    };
    struct Case {
        std::string what;
        std::string keys;
    };
    std::vector<Case> cases = {
        {"no keys", ""},
        {"a started game left alone", at(5, "space down") + at(6, "space up")},
        {"one game", game},
        {"SPACE held down across the game over and the title", game + at(over - 200, "space down")},
        {"ESCAPE held down on the title", game + at(over + 300, "escape down")},
    };
    // SPACE pressed during the game-over screen and let go around the title's return
    // (the screen lasts 250 frames): on the screen it starts nothing, on the title it
    // starts a game, which the satellite, left alone, soon loses.
    for (int64_t up = over + 246; up <= over + 256; up += 2) {
        cases.push_back({"SPACE let go at game over + " + std::to_string(up - over),
                         game + at(over + 100, "space down") + at(up, "space up")});
    }
    int secondGames = 0;
    for (const Case& c : cases) {
        const DesktopGame drawn = RecordDesktopGame(kSeed, c.keys, kCap);
        const size_t overs = drawn.gameOvers.size();
        secondGames += overs >= 2;
        for (int g = 0; g < 2; ++g) {
            const std::string what = c.what + ", game " + std::to_string(g);
            const Verification v = Play("seed " + std::to_string(kSeed) + "\n" + c.keys, g, kCap);
            if (overs > static_cast<size_t>(g)) {
                EXPECT_EQ(v.outcome, Verification::Outcome::GameOver) << what;
                EXPECT_EQ(v.score, drawn.gameOvers[g]) << what;
                EXPECT_EQ(v.frames, drawn.gameOverFrames[g]) << what;
            } else {
                EXPECT_EQ(v.outcome, Verification::Outcome::NotFinished) << what;
                EXPECT_EQ(v.gameOvers, static_cast<int>(overs)) << what;
                EXPECT_LT(v.frames, kCap) << what << ": played to the cap";
            }
        }
    }
    // Both sides of the title's return were tried.
    EXPECT_GT(secondGames, 0);
    EXPECT_LT(secondGames, 6);
}

TEST_F(InScratchDir, ASeedAloneStopsOnTheTitle)
{
    // Was played to the frame cap, 180,000 frames.
    const Verification v = Play("seed 16\n", 0);
    EXPECT_EQ(v.outcome, Verification::Outcome::NotFinished);
    EXPECT_LE(v.frames, 3);
}

TEST(Recording, IsCheckedAgainstItsCapsBeforeItIsPlayed)
{
    using P = ParsedRecording::Problem;
    const std::string cap = std::to_string(scores::kMaxRecordingFrames);
    const struct {
        std::string text;
        P problem;
    } cases[] = {
        {"seed 1\n5 space down\n6 space up\n", P::None},
        {"# Korvald input script\r\nseed 4294967295\r\n" + cap + " space down\r\n", P::None},
        {"5 space down\n", P::ParseError},  // no seed
        {"seed 1\nseed 2\n", P::ParseError},
        {"seed 4294967296\n", P::ParseError},
        {"seed 1\n6 space down\n5 space up\n", P::ParseError},
        {"seed 1\n5 fire down\n", P::ParseError},
        {std::string("seed 1\n5 space\0down\n", 20), P::ParseError},
        {"\x89PNG\r\n\x1a\n", P::ParseError},
        {"seed 1\n" + std::to_string(scores::kMaxRecordingFrames + 1) + " space down\n",
         P::TooLarge},
        {"seed 1\n" + std::string(scores::kMaxRecordingBytes, '#'), P::TooLarge},
        {"seed 1\n99999999999999999999 space down\n", P::ParseError},
    };
    for (const auto& c : cases) {
        const ParsedRecording parsed = ParseRecording(c.text);
        EXPECT_EQ(parsed.problem, c.problem) << c.text.substr(0, 60) << ": " << parsed.message;
        if (c.problem != P::None) {
            EXPECT_FALSE(parsed.message.empty());
        }
    }
}

}  // namespace
