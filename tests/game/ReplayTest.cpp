// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Recording a game and playing the recording back: the same frames, the same score, the
// same settings file, however the recorded game ended.
#include <gtest/gtest.h>

#include <sstream>

#include "game/SimulationVersion.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

// Taps every `every` frames from `from` up to (not including) `to`.
std::string Taps(long from, long to, long every)
{
    std::string script;
    for (long f = from; f < to; f += every) script += Tap(f);
    return script;
}

// The lines of a recording that are not comments.
std::vector<std::string> Events(const std::string& recording)
{
    std::vector<std::string> events;
    std::istringstream lines(recording);
    std::string line;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') events.push_back(line);
    }
    return events;
}

struct RecordedGame {
    GameResult original;
    GameResult replay;
    std::string recording;
    std::string originalSettings;
    std::string replaySettings;
};

// Plays `script` headless while recording it, then plays the recording in a fresh folder.
RecordedGame RecordAndReplay(const std::string& script, const std::vector<std::string>& args)
{
    RecordedGame game;
    GameDir recordDir;
    std::vector<std::string> recordArgs = args;
    recordArgs.insert(recordArgs.end(), {"--record", "recording.txt"});
    game.original = RunGame(recordDir, script, recordArgs);
    game.recording = recordDir.Read("recording.txt");
    game.originalSettings = recordDir.Read("Korvald.ini");

    GameDir replayDir;
    game.replay = RunGame(replayDir, game.recording, args);
    game.replaySettings = replayDir.Read("Korvald.ini");
    return game;
}

}  // namespace

TEST(Replay, RecordedGamesPlayBackFrameForFrame)
{
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> args;
        size_t frames;  // trace lines, frame 0 included
    } cases[] = {
        // A long game of taps, with a held SPACE that turns the gun's sense in between.
        {"taps",
         "seed 8\n" + Tap(2) + Taps(6, 700, 9) + KeyLine(703, "space", true) +
             KeyLine(740, "space", false) + Taps(745, 1500, 7),
         {"--frames", "1500"},
         1501},
        // Leaving a game for the title with ESCAPE, starting another, and the system's
        // close command in the middle of that game.
        {"close",
         Tap(2) + Taps(6, 300, 8) + Tap(310, "escape") + Tap(330) + Taps(340, 600, 9) +
             "650 close\n",  // frame 650 still runs
         {"--seed", "21"},
         651},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RecordedGame game = RecordAndReplay(c.script, c.args);
        ASSERT_EQ(game.original.exitCode, 0) << game.original.output;
        ASSERT_EQ(game.replay.exitCode, 0) << game.replay.output;
        ASSERT_EQ(game.original.frames.size(), c.frames);
        EXPECT_GT(game.original.frames.back()["Score"].Int(), 0) << "a game worth recording";
        EXPECT_TRUE(game.replay.traceText == game.original.traceText)
            << "the replay differs; recording:\n"
            << game.recording;
        EXPECT_EQ(game.replay.frames.back()["Score"].Int(),
                  game.original.frames.back()["Score"].Int());
        EXPECT_EQ(game.replaySettings, game.originalSettings);
    }
}

TEST(Replay, TheRecordingNamesTheSeedAndTheCloseCommand)
{
    // No seed given: the clock's seed must land in the recording, or the replay would
    // meet other enemies.
    const RecordedGame game = RecordAndReplay(Tap(2) + Taps(6, 400, 9) + "420 close\n", {});
    ASSERT_EQ(game.original.exitCode, 0) << game.original.output;
    const std::vector<std::string> events = Events(game.recording);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front().rfind("seed ", 0), 0u) << game.recording;
    EXPECT_EQ(events.back(), "420 close");
    EXPECT_TRUE(game.replay.traceText == game.original.traceText);
    EXPECT_NE(game.originalSettings.find("Hi="), std::string::npos)
        << "the close saved the high score";
    EXPECT_EQ(game.replaySettings, game.originalSettings);
}

TEST(Replay, OnlyChangesTheGameCanSeeAreRecorded)
{
    // A key pressed twice without a release, an ESCAPE released that was never down and
    // a change after the last frame: none of them is a change of what the poll sees.
    const std::string script =
        "seed 5\n3 space down\n4 space down\n6 space up\n8 escape up\n" + Tap(12) + Tap(40);
    GameDir dir;
    const GameResult run = RunGame(dir, script, {"--frames", "30", "--record", "recording.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<std::string> expected = {
        "seed 5",        std::string("version ") + kSimulationVersion,
        "3 space down",  "6 space up",
        "12 space down", "13 space up"};
    EXPECT_EQ(Events(dir.Read("recording.txt")), expected);
}

TEST(Replay, RecordingFailuresAreSaidOnOneLine)
{
    // A file that cannot be made is refused before the game starts.
    GameDir dir;
    const GameResult refused =
        RunGame(dir, Tap(2), {"--frames", "5", "--record", "no/such/folder/r.txt"});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_EQ(refused.output,
              "korvald: cannot write no/such/folder/r.txt: No such file or directory\n");
    EXPECT_TRUE(refused.frames.empty());

    // A file that stops growing (here: a size limit of a few hundred bytes) is said once
    // when it happens, the game plays on to its end, and the run fails. The file ends
    // with a whole line.
    const std::string limited = "ulimit -f 1; exec \"$0\" \"$@\"";
    dir.Write("taps.txt", Tap(2) + Taps(6, 900, 9));
    const GameResult full = RunRaw(dir,
                                   {"--headless", "--seed", "3", "--frames", "900", "--input",
                                    "taps.txt", "--record", "recording.txt"},
                                   {"sh", "-c", limited});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(
        full.output,
        "korvald: cannot write recording.txt: the file-size limit (ulimit -f) is reached (the "
        "recording stops here)\n");
    const std::string kept = dir.Read("recording.txt");
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept.back(), '\n');
    EXPECT_FALSE(Events(kept).empty());
}
