// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The recordings kept with the tests: each replays into the very trace it gave when it
// was made, and `korvald-scores verify` finds the game overs the drawn replay shows.
#include <gtest/gtest.h>

#include <sstream>

#include "ScoresSupport.h"
#include "support/Command.h"

namespace {

const std::filesystem::path kSourceDir = KORVALD_SOURCE_DIR;

std::string ReadSource(const std::string& relative)
{
    std::ifstream in(kSourceDir / relative, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

uint64_t Fnv1a(const std::string& text)
{
    uint64_t hash = 14695981039346656037ull;
    for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return hash;
}

// "game N: score S at frame F" for each game over the drawn trace shows.
std::string GameOverLines(const GameResult& run)
{
    std::string lines;
    int game = 0;
    for (size_t f = 1; f < run.frames.size(); ++f) {
        if (run.frames[f]["GameState"].Int() == 15 && run.frames[f - 1]["GameState"].Int() != 15) {
            lines += "game " + std::to_string(++game) + ": score " +
                     std::to_string(run.frames[f]["Score"].Int()) + " at frame " +
                     std::to_string(f) + "\n";
        }
    }
    return lines;
}

}  // namespace

TEST(RecordedGames, ReplayAsTheyDidAndVerifyAsTheyAreDrawn)
{
    const struct {
        const char* file;
        long frames;
        uint64_t traceHash;  // 0: not pinned
    } cases[] = {
        {"tests/scores/recordings/autopilot-seed3.txt", 20000, 0xcc41c705cdc72f60ull},
        {"tests/web/scripted-game.txt", 3000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string recording = ReadSource(c.file);
        GameDir dir;
        const GameResult drawn = RunGame(dir, recording, {"--frames", std::to_string(c.frames)});
        ASSERT_EQ(drawn.exitCode, 0) << drawn.output;
        if (c.traceHash != 0) {
            EXPECT_EQ(Fnv1a(drawn.traceText), c.traceHash);
        }
        const std::string expected = GameOverLines(drawn);

        dir.Write("recording.txt", recording);
        const CommandResult verify =
            RunCommand(std::string(KORVALD_SCORES_BINARY) + " verify " +
                           ShellQuote((dir.Path() / "recording.txt").string()),
                       "verify");
        if (expected.empty()) {
            // Closed before any game was over (and the close ends what the keys can do).
            EXPECT_EQ(verify.exitCode, 1) << verify.output;
            EXPECT_NE(verify.output.find("no game in it is over"), std::string::npos);
            continue;
        }
        EXPECT_EQ(verify.exitCode, 0) << verify.output;
        // Past the drawn replay's last frame the keys may still bring a later game over.
        EXPECT_EQ(verify.output.substr(0, expected.size()), expected) << verify.output;
    }
}
