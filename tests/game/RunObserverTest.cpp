// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Runs composed in this process from the runner's observers, the way a host around the
// game (a score server, the pilot's score tool) builds its own: they must give the very
// game the program gives for the same keys.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/InputObservers.h"
#include "app/InputScript.h"
#include "app/OutputObservers.h"
#include "app/RunCourse.h"
#include "app/RunObserver.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

// A game started in frame 2, a few shots, then left alone until enemies have destroyed
// the satellite.
std::string LostGame()
{
    std::string script = "seed 7\n" + Tap(2);
    for (long frame = 40; frame <= 400; frame += 12) script += Tap(frame);
    return script;
}

class ComposedRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
    }
    void TearDown() override { std::filesystem::current_path(previous_); }

    // Plays `script` in this process through `run` (plus a ScriptFeed first).
    bool Play(const std::string& script, ObservedRun& run)
    {
        ParsedScript parsed = ParseInputScript(script, "script");
        EXPECT_EQ(parsed.error, "");
        SessionSetup setup;
        setup.seed = parsed.script.seed.value_or(0);
        setup.platform.keys = run.Add<ScriptFeed>(std::move(parsed.script.events)).Keys();
        return Finish(setup, run);
    }

    bool Finish(SessionSetup& setup, ObservedRun& run)
    {
        run.Attach(setup);
        bool started = false;
        {
            GameSession session(std::move(setup));
            session.Run();
            started = session.Started();
        }
        return run.Finish(started) && started;
    }

    GameDir dir_;
    std::filesystem::path previous_;
};

TEST_F(ComposedRun, KeysFromARecordingAFrameLimitAndTheResultGiveTheProgramsGame)
{
    GameDir programDir;
    const GameResult program = RunGame(programDir, LostGame(), {"--frames", "2000"});
    ASSERT_EQ(program.exitCode, 0) << program.output;
    const long over = program.FirstFrame("GameState", 15);
    ASSERT_GT(over, 0) << "the game must be lost within the limit";

    struct Case {
        const char* name;
        bool stopAtGameOver;
        long lastFrame;
    };
    for (const Case& c :
         {Case{"to the limit", false, 2000}, Case{"to the game over", true, over}}) {
        SCOPED_TRACE(c.name);
        // A folder of its own: the high score the first game saved is not this one's.
        GameDir caseDir;
        std::filesystem::current_path(caseDir.Path());
        const std::string tracePath = (caseDir / "trace.jsonl").string();
        std::string error;
        ObservedRun run;
        auto trace = TraceWriter::Open(tracePath, error);
        ASSERT_TRUE(trace) << error;
        run.Add(std::move(trace));
        if (c.stopAtGameOver) run.Add<StopAtGameOver>();
        run.Add<FrameLimit>(2000);
        const RunResult& result = run.Add<RunResult>();
        ASSERT_TRUE(Play(LostGame(), run));

        const RunOutcome& outcome = result.Outcome();
        EXPECT_EQ(outcome.frames, c.lastFrame);
        EXPECT_TRUE(outcome.gameOver);
        EXPECT_EQ(outcome.score, program.Frame(c.lastFrame)["Score"].Int());
        EXPECT_EQ(outcome.highScore, program.Frame(c.lastFrame)["HighScore"].Int());
        EXPECT_GT(outcome.score, 0) << "some enemies fell to the shots";

        // Frame for frame the program's game, up to where this run stopped.
        size_t end = 0;
        for (long n = 0; n <= c.lastFrame; ++n) end = program.traceText.find('\n', end) + 1;
        EXPECT_TRUE(caseDir.Read("trace.jsonl") == program.traceText.substr(0, end))
            << "the traces part";
    }
}

// Writes down every moment it sees, under its name.
class MomentLog : public RunObserver {
public:
    MomentLog(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log)
    {
    }
    void AfterHighScoreRead(TForm1&, RunStatus& run) override { Note("start", run.Frame()); }
    void BeforeFrame(TForm1&, RunStatus& run) override { Note("before", run.Frame()); }
    void AfterFrame(TForm1&, RunStatus& run) override { Note("after", run.Frame()); }
    void CloseMessage(int64_t nextFrame) override { Note("close", nextFrame); }
    void Finish(bool started, RunStatus& run) override
    {
        Note(started ? "finish" : "failed", run.Frame());
    }

private:
    void Note(const char* moment, int64_t frame)
    {
        log_.push_back(name_ + " " + moment + " " + std::to_string(frame));
    }
    std::string name_;
    std::vector<std::string>& log_;
};

TEST_F(ComposedRun, EveryMomentReachesTheObserversInTheOrderTheyWereAdded)
{
    // ESCAPE on the title quits; the close command in frame 4's message step closes first.
    std::vector<std::string> log;
    ObservedRun run;
    run.Add<MomentLog>("a", log);
    run.Add<MomentLog>("b", log);
    ASSERT_TRUE(Play("seed 1\n4 close\n", run));

    std::vector<std::string> expected = {"a start 0", "b start 0"};
    for (int frame = 1; frame <= 3; ++frame) {
        for (const char* moment : {"before", "after"}) {
            for (const char* name : {"a", "b"}) {
                expected.push_back(std::string(name) + " " + moment + " " + std::to_string(frame));
            }
        }
    }
    // What the close leaves of frame 4 is the game's business; the close itself and the
    // finish come last, each to both in order.
    std::vector<std::string> tail(log.begin() + static_cast<long>(expected.size()), log.end());
    log.resize(expected.size());
    EXPECT_EQ(log, expected);
    ASSERT_GE(tail.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(tail.begin(), tail.begin() + 2),
              (std::vector<std::string>{"a close 4", "b close 4"}));
    EXPECT_EQ(tail[tail.size() - 2].substr(0, 9), "a finish ");
    EXPECT_EQ(tail.back().substr(0, 9), "b finish ");
}

TEST_F(ComposedRun, AFailedStartFinishesEveryObserverAsFailed)
{
    GameDir noArt(false);
    std::filesystem::current_path(noArt.Path());
    std::vector<std::string> log;
    ObservedRun run;
    run.Add<MomentLog>("a", log);
    const RunResult& result = run.Add<RunResult>();
    SessionSetup setup;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(Finish(setup, run));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, std::vector<std::string>{"a failed 0"});
    EXPECT_EQ(result.Outcome().frames, 0);
    EXPECT_FALSE(result.Outcome().gameOver);
}

}  // namespace
