// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// How a game in a window ends, and that the best it made is saved first each time: at
// its frame limit, when its display goes away under it (the X server stopped, xkill, the
// window destroyed), when its standard error is a pipe whose reader has gone, and when it
// was started with its standard streams closed. And a start that fails with an error box:
// a stop signal closes the box, and nothing of the game outlives it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Files.h"
#include "support/GameRun.h"

namespace {

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// The start of every driver: an X server of the test's own on a display it picks, and
// `poll CHECK...`, which retries a check every 50 ms up to `polls` times.
std::string OwnXServer(int polls)
{
    return R"sh(
set -m
rm -f display.txt trace.jsonl
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 &
server=$!
poll() {
    n=0
    until "$@"; do
        n=$((n + 1)); [ "$n" -ge )sh" +
           std::to_string(polls) + R"sh( ] && return 1
        sleep 0.05
    done
}
poll test -s display.txt || { echo "NO SERVER"; exit 0; }
export DISPLAY=":$(cat display.txt)"
)sh";
}

// Starts an X server of its own (so the test can stop it), then the game from the
// driver's arguments with the trace in trace.jsonl, and waits for the game's first new
// best (the pilot scores within seconds; the file holds none). `action` then does its
// part; the game is given 20 s to end, and its status is printed as "EXIT n".
std::string Driver(const std::string& action, const std::string& gameRedirect = "")
{
    return OwnXServer(400) + R"sh("$@" )sh" + gameRedirect +
           R"sh( &
game=$!
window() { xdotool search --name '^Korvald$' 2>/dev/null | tail -n 1; }
best() { grep -q '"HighScore":[1-9]' trace.jsonl 2>/dev/null || ! kill -0 "$game" 2>/dev/null; }
poll best || echo "NO NEW BEST"
)sh" + action +
           R"sh(
ended() { ! kill -0 "$game" 2>/dev/null; }
poll ended || { echo "STILL RUNNING"; kill -KILL "$game"; }
wait "$game"
echo "EXIT $?"
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit 0
)sh";
}

// The high score of the trace's last whole line.
long long LastHighScore(const std::string& trace)
{
    if (trace.size() < 2) return -1;
    const size_t start = trace.rfind('\n', trace.size() - 2);
    return Json::Parse(trace.substr(start == std::string::npos ? 0 : start + 1))["HighScore"].Int();
}

// Runs the game under its driver; a server the game could not reach (several test
// programs on one machine can race for a display) is the machine's fault, not the
// game's: that run is tried again.
GameResult RunDriven(const GameDir& dir, const std::vector<std::string>& args,
                     const std::vector<std::string>& driver)
{
    GameResult run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = RunRaw(dir, args, driver);
        if (run.output.find("korvald: no display found") == std::string::npos) break;
    }
    return run;
}

class EndingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* tool : {"Xvfb", "xdotool", "xkill", "xwininfo"}) {
            if (!Installed(tool)) GTEST_SKIP() << tool << " is not installed";
        }
    }

    // Runs the pilot's game in a window under `driver` and checks the exit status, that
    // the game said `lines` lines, and that the settings file holds the trace's last
    // high score, above 0.
    void ExpectBestSaved(const std::vector<std::string>& extra, const std::string& driver,
                         int status, int lines)
    {
        GameDir dir;
        dir.Write("driver.sh", driver);
        std::vector<std::string> args = {"--window", "--autoplay", "--mute",     "--seed",
                                         "3",        "--trace",    "trace.jsonl"};
        args.insert(args.end(), extra.begin(), extra.end());
        const GameResult run = RunDriven(dir, args, {"bash", "driver.sh"});
        ASSERT_EQ(run.output.find("NO SERVER"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("NO NEW BEST"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("STILL RUNNING"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find("EXIT " + std::to_string(status) + "\n"), std::string::npos)
            << run.output;
        EXPECT_EQ(CountLines(run.output, "korvald: "), lines) << run.output;
        const long long best = LastHighScore(dir.Read("trace.jsonl"));
        EXPECT_GT(best, 0);
        EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=" + std::to_string(best) + "\n");
    }
};

TEST_F(EndingTest, TheFrameLimitSavesTheBestAsACloseDoes)
{
    // Frame 400 is in the middle of the pilot's first game, before its best settles.
    ExpectBestSaved({"--frames", "400"}, Driver(""), 0, 0);
}

TEST_F(EndingTest, ADisplayThatGoesAwaySavesTheBestFirstAndSaysSo)
{
    const struct {
        const char* name;
        const char* action;
    } ways[] = {
        {"the X server stops", R"sh(kill -TERM "$server")sh"},
        {"xkill", R"sh(xkill -id "$(window)" >/dev/null)sh"},
        {"the window is destroyed", R"sh(xdotool windowclose "$(window)")sh"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ExpectBestSaved({}, Driver(way.action), 1, 1);
    }
}

TEST_F(EndingTest, AStandardErrorWhoseReaderHasGoneEndsTheGameSavingTheBest)
{
    // F12 says where its screenshot went; the reader takes that first line and goes, and
    // the second F12's line finds no one.
    const std::string action = R"sh(
xdotool mousemove 400 300 windowfocus --sync "$(window)" key F12 2>/dev/null
said() { [ -s said.txt ]; }
poll said || echo "NOTHING SAID"
xdotool windowfocus --sync "$(window)" key F12 2>/dev/null
)sh";
    const std::string driver =
        "mkfifo errors\nhead -n 1 <errors >said.txt &\n" + Driver(action, " 2>errors");
    ExpectBestSaved({}, driver, 1, 0);
}

// A game started with its standard streams closed: a number left free would be taken by
// the next file opened (the X connection), and what the sound library says of a missing
// device would go into it. The game must end at its frame limit within a few seconds,
// and at once after SIGTERM, its best saved either way. Not muted, on a sound device
// that cannot open, so that the sound library has something to say; --verbose lets it.
TEST_F(EndingTest, ClosedStandardStreamsNeitherHangTheEndNorTheStopSignal)
{
    const struct {
        const char* name;
        const char* redirect;
        bool verbose;
        const char* end;  // "frames" or the signal
        const char* status;
    } cases[] = {
        {"standard error closed, the frame limit", "2>&-", false, "frames", "EXIT 0\n"},
        {"standard error closed, SIGTERM", "2>&-", true, "TERM", "EXIT 143\n"},
        {"all three closed, the frame limit", "<&- >&- 2>&-", true, "frames", "EXIT 0\n"},
        {"all three closed, SIGTERM", "<&- >&- 2>&-", false, "TERM", "EXIT 143\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool atLimit = std::string(c.end) == "frames";
        // The frame limit comes 8 s after the start, and the end is given 5 s past it; a
        // signal goes once the game has a new best, and the game has 5 s to end.
        const std::string driver = OwnXServer(400) + R"sh("$@" )sh" + c.redirect + R"sh( &
game=$!
started=$(date +%s)
best() { grep -q '"HighScore":[1-9]' trace.jsonl 2>/dev/null || ! kill -0 "$game" 2>/dev/null; }
ended() { ! kill -0 "$game" 2>/dev/null; }
poll best || echo "NO NEW BEST"
if [ "$END" = frames ]; then
    until ended || [ $(($(date +%s) - started)) -ge 13 ]; do sleep 0.05; done
else
    kill -"$END" "$game"
    poll ended
fi
ended || { echo "STILL RUNNING"; kill -KILL "$game"; }
wait "$game"
echo "EXIT $?"
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit 0
)sh";
        GameDir dir;
        dir.Write("driver.sh", driver);
        std::vector<std::string> args = {"--window", "--autoplay", "--seed",
                                         "3",        "--trace",    "trace.jsonl"};
        if (atLimit) args.insert(args.end(), {"--frames", "400"});
        if (c.verbose) args.push_back("--verbose");
        const GameResult run = RunDriven(dir, args,
                                         {"env", "SDL_AUDIODRIVER=alsa", "AUDIODEV=hw:99",
                                          std::string("END=") + c.end, "bash", "driver.sh"});
        ASSERT_EQ(run.output.find("NO SERVER"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("NO NEW BEST"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("STILL RUNNING"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.status), std::string::npos) << run.output;
        const long long best = LastHighScore(dir.Read("trace.jsonl"));
        EXPECT_GT(best, 0);
        EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=" + std::to_string(best) + "\n");
    }
}

// The game's start fails once its window is open (a picture is junk), so it shows its
// error box. `signal` goes to the game while the box is up; then the game must end within
// 5 s, and the box's window and process (SDL's own child of the game) be gone.
const std::string kBoxDriver = OwnXServer(200) + R"sh("$@" &
game=$!
box_shown() { xwininfo -root -tree 2>/dev/null | grep -q '"Korvald cannot start"'; }
if poll box_shown; then
    box=$(pgrep -P "$game")
    kill -"$SIGNAL" "$game"
    ended() { ! kill -0 "$game" 2>/dev/null; }
    poll ended || { echo "THE GAME IS STILL RUNNING"; kill -KILL "$game"; }
    wait "$game"
    echo "EXIT $?"
    # Dead, if not yet reaped by whoever inherited it.
    box_gone() { ! box_shown && ! grep -q '^[^ ]* ([^)]*) [^Z]' "/proc/$box/stat" 2>/dev/null; }
    poll box_gone || { echo "THE BOX IS STILL THERE"; kill -KILL "$box"; }
else
    echo "NO BOX"
    kill -KILL "$game"
fi
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit 0
)sh";

TEST_F(EndingTest, AStopSignalClosesTheErrorBoxAndNothingOutlivesTheGame)
{
    const struct {
        const char* signal;
        const char* status;  // the start failed, unless killed outright
    } cases[] = {{"TERM", "EXIT 1\n"}, {"INT", "EXIT 1\n"}, {"KILL", "EXIT 137\n"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        GameDir dir(false);
        std::filesystem::create_directory(dir / "art");
        for (const auto& entry : std::filesystem::directory_iterator(
                 std::filesystem::path(KORVALD_BUILD_DIR) / "art")) {
            if (entry.path().filename() == "korvald.bmp") continue;
            std::filesystem::create_symlink(entry.path(), dir / "art" / entry.path().filename());
        }
        dir.Write("art/korvald.bmp", "junk");
        dir.Write("driver.sh", kBoxDriver);
        const GameResult run =
            RunDriven(dir, {"--window", "--mute"},
                      {"env", std::string("SIGNAL=") + c.signal, "bash", "driver.sh"});
        ASSERT_EQ(run.output.find("NO SERVER"), std::string::npos) << run.output;
        if (run.output.find("NO BOX") != std::string::npos) {
            // SDL draws its box with the X server's core fonts (xfonts-base).
            GTEST_SKIP() << "no error box appeared: are X core fonts installed?\n" << run.output;
        }
        EXPECT_EQ(run.output.find("STILL"), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.status), std::string::npos) << run.output;
    }
}

}  // namespace
