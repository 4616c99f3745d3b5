// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// SIGTERM, SIGINT and SIGHUP end the game as its close does: the high score is saved and
// the outputs are whole, headless and in a window; the exit code is 128 + the signal, or
// 1 when the save failed. An output whose reader has stalled does not hold the stop up.
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Files.h"
#include "support/GameRun.h"

namespace {

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Starts the game from its arguments, waits until the trace shows a high score above 0
// (a new best, the file holding none), sends the signal and reports the exit code. Run
// by bash with job control, so the game in the background does not start with SIGINT
// ignored.
std::string Driver(const char* signal)
{
    return std::string(R"sh(
set -m
"$@" &
game=$!
tries=0
until grep -q '"HighScore":[1-9]' trace.jsonl 2>/dev/null; do
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ]; then echo "NO NEW BEST"; kill -KILL "$game"; exit 0; fi
    sleep 0.05
done
kill -)sh") +
           signal + R"sh( "$game"
tries=0
while kill -0 "$game" 2>/dev/null && [ "$tries" -lt 300 ]; do tries=$((tries + 1)); sleep 0.1; done
kill -KILL "$game" 2>/dev/null
wait "$game"
echo "EXIT $?"
)sh";
}

// The last frame's high score, from a trace that must end with a whole line.
long long LastHighScore(const std::string& trace)
{
    EXPECT_FALSE(trace.empty());
    if (trace.empty()) return -1;
    EXPECT_EQ(trace.back(), '\n') << "the trace ends with a whole line";
    const size_t start = trace.rfind('\n', trace.size() - 2);
    return Json::Parse(trace.substr(start + 1))["HighScore"].Int();
}

// The status a shell gives a program the signal stopped.
std::string StoppedBy(const char* signal)
{
    const int number = std::string(signal) == "TERM"  ? SIGTERM
                       : std::string(signal) == "INT" ? SIGINT
                                                      : SIGHUP;
    return "EXIT " + std::to_string(128 + number) + "\n";
}

void ExpectSavedAsTheCloseWould(const GameDir& dir, const GameResult& run, const char* signal)
{
    ASSERT_NE(run.output.find(StoppedBy(signal)), std::string::npos) << run.output;
    const long long best = LastHighScore(dir.Read("trace.jsonl"));
    EXPECT_GT(best, 0);
    EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=" + std::to_string(best) + "\n");
}

}  // namespace

TEST(StopSignal, EachStopSignalSavesTheNewBestHeadless)
{
    for (const char* signal : {"TERM", "INT", "HUP"}) {
        SCOPED_TRACE(signal);
        GameDir dir;
        dir.Write("driver.sh", Driver(signal));
        const GameResult run =
            RunRaw(dir, {"--headless", "--autoplay", "--seed", "3", "--trace", "trace.jsonl"},
                   {"bash", "driver.sh"});
        ExpectSavedAsTheCloseWould(dir, run, signal);
    }
}

TEST(StopSignal, HangUpInAWindowAfterANewBestKeepsIt)
{
    if (!Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    GameDir dir;
    dir.Write("driver.sh", Driver("HUP"));
    const std::string firstDisplay = std::to_string(100 + (::getpid() + 7) % 20000);
    const GameResult run = RunRaw(
        dir, {"--window", "--autoplay", "--mute", "--seed", "3", "--trace", "trace.jsonl"},
        {"xvfb-run", "-a", "-n", firstDisplay, "-s", "-screen 0 1024x768x24", "bash", "driver.sh"});
    ExpectSavedAsTheCloseWould(dir, run, "HUP");
}

TEST(StopSignal, AGameThatStartedEarlierAndStopsLaterKeepsTheOtherGamesBest)
{
    // Game B waits on the title; game A plays to its first game over and saves its best;
    // then B is stopped and saves its own, older, high score of 0.
    GameDir dir;
    dir.Write("driver.sh", R"sh(
set -m
"$1" --headless &
older=$!
sleep 1
"$1" --headless --autoplay --seed 3 --frames 9000
kill -TERM "$older"
wait "$older"
echo "OLDER EXIT $?"
)sh");
    const GameResult run = RunRaw(dir, {}, {"bash", "driver.sh"});
    ASSERT_NE(run.output.find("OLDER EXIT 143\n"), std::string::npos) << run.output;
    const size_t at = run.output.find("HighScore ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const long long best = std::stoll(run.output.substr(at + 10));
    EXPECT_GT(best, 0);
    EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=" + std::to_string(best) + "\n");
}

TEST(StopSignal, AStopWhoseSaveFailsExitsWithOne)
{
    GameDir dir;
    std::filesystem::create_directory(dir / "Korvald.ini");
    dir.Write("driver.sh", Driver("TERM"));
    const GameResult run =
        RunRaw(dir, {"--headless", "--autoplay", "--seed", "3", "--trace", "trace.jsonl"},
               {"bash", "driver.sh"});
    EXPECT_NE(run.output.find("EXIT 1\n"), std::string::npos) << run.output;
    EXPECT_EQ(CountLines(run.output, "Korvald.ini"), 1) << run.output;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Korvald.ini"));
}

TEST(StopSignal, AStalledReaderOfTheTraceDoesNotHoldTheStopUp)
{
    // The reader takes the first 3 MB and then stops reading, its end still open: the
    // game waits to write. A stop must still save, say so in one line and end.
    GameDir dir;
    dir.Write("driver.sh", R"sh(
set -m
mkfifo tf
{ head -c 3000000 >got.txt; sleep 120; } <tf >/dev/null 2>&1 &
reader=$!
"$@" --trace tf 2>err.txt &
game=$!
tries=0
# The headless game never sleeps but to wait for its reader: a few looks in a row that
# find it asleep find it waiting.
asleep=0
until [ "$asleep" -ge 5 ]; do
    if [ "$(stat -c %s got.txt 2>/dev/null)" = 3000000 ] &&
        [ "$(cut -d ' ' -f 3 /proc/"$game"/stat)" = S ]; then
        asleep=$((asleep + 1))
    else
        asleep=0
    fi
    tries=$((tries + 1))
    if [ "$tries" -gt 1200 ]; then echo "NEVER WAITED"; break; fi
    sleep 0.05
done
kill -TERM "$game"
tries=0
while kill -0 "$game" 2>/dev/null && [ "$tries" -lt 100 ]; do tries=$((tries + 1)); sleep 0.1; done
kill -0 "$game" 2>/dev/null && echo "STILL RUNNING" && kill -KILL "$game"
wait "$game"
echo "EXIT $?"
kill -KILL -- -"$reader"
)sh");
    const GameResult run =
        RunRaw(dir, {"--headless", "--autoplay", "--seed", "3"}, {"bash", "driver.sh"});
    EXPECT_EQ(run.output.find("STILL RUNNING"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("EXIT 143\n"), std::string::npos) << run.output;
    const std::string said = dir.Read("err.txt");
    EXPECT_EQ(CountLines(said, "korvald: "), 1) << said;
    EXPECT_EQ(CountLines(said, "tf"), 1) << said;

    const std::string got = dir.Read("got.txt");
    const size_t lastLine = got.rfind('\n', got.rfind('\n') - 1) + 1;
    const long long shown =
        Json::Parse(got.substr(lastLine, got.rfind('\n') - lastLine))["HighScore"].Int();
    EXPECT_GT(shown, 0);
    const std::string saved = dir.Read("Korvald.ini");
    ASSERT_EQ(saved.rfind("[Settings]\nHi=", 0), 0u) << saved;
    EXPECT_GE(std::stoll(saved.substr(14)), shown);
}
