// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The game in a real window: it draws the very frames the headless game draws, full
// screen or not; its window suits the screen; a game recorded from live keys, with the
// full-screen key pressed in between, plays back headless frame for frame; and a display
// that waits for its retrace at 60, 75 or 144 Hz keeps the game at 50 frames a second.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "cdx/Display.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

using Clock = std::chrono::steady_clock;

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs the game under a virtual X server of the given screen size; `driver` (a sh script
// written into `dir`) starts the game from its arguments, or the game starts directly.
// A server that could not be reached (several test programs on one machine can race
// for a display) is the machine's fault, not the game's: that run is tried again.
GameResult RunOnScreen(const GameDir& dir, const std::string& screen,
                       const std::vector<std::string>& args, const std::string& driver = "")
{
    // Each test program looks for a free display from a number of its own, so tests run
    // side by side do not race for the same one.
    const std::string firstDisplay = std::to_string(100 + ::getpid() % 20000);
    std::vector<std::string> prefix = {"xvfb-run",   "-a", "-n",
                                       firstDisplay, "-s", "-screen 0 " + screen + "x24"};
    if (!driver.empty()) {
        dir.Write("driver.sh", driver);
        prefix.insert(prefix.end(), {"sh", "driver.sh"});
    }
    GameResult run;
    for (int attempt = 0; attempt < 3; ++attempt) {
        run = RunRaw(dir, args, prefix);
        if (run.output.find("korvald: no display found") == std::string::npos) break;
    }
    return run;
}

GameResult WithTrace(GameResult run, const GameDir& dir, const std::string& name)
{
    run.traceText = dir.Read(name);
    return run;
}

const std::string kTaps = "seed 17\n" + Tap(3) + Tap(12) + Tap(21) + Tap(30) + Tap(44) + Tap(60);

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    }
};

TEST_F(WindowTest, WindowAndFullScreenDrawTheFramesTheHeadlessGameDraws)
{
    const std::vector<std::string> common = {"--input", "script.txt",  "--frames",
                                             "80",      "--trace",     "trace.jsonl",
                                             "--shot",  "80:last.png", "--mute"};
    GameDir headlessDir;
    headlessDir.Write("script.txt", kTaps);
    std::vector<std::string> headless = common;
    headless.push_back("--headless");
    const GameResult reference =
        WithTrace(RunRaw(headlessDir, headless), headlessDir, "trace.jsonl");
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    ASSERT_NE(reference.traceText, "");

    const struct {
        const char* name;
        std::vector<std::string> args;
    } modes[] = {{"window", {"--window"}}, {"full screen", {}}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(mode.name);
        GameDir dir;
        dir.Write("script.txt", kTaps);
        std::vector<std::string> args = common;
        args.insert(args.end(), mode.args.begin(), mode.args.end());
        const GameResult run = WithTrace(RunOnScreen(dir, "1024x768", args), dir, "trace.jsonl");
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(run.traceText == reference.traceText)
            << "the frames differ from the headless game's";
        EXPECT_TRUE(dir.Read("last.png") == headlessDir.Read("last.png"));
    }
}

class LiveWindowTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        if (!Installed("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    }
};

// What every driver starts with: the game started from the driver's arguments, its
// window found, and helpers that poll for a state instead of sleeping a guessed time, so
// a loaded machine only makes the drivers slower. A poll gives up after 20 s, or at once
// when the game has gone.
const std::string kDriverStart = R"sh(
rm -f trace.jsonl recording.txt
"$@" &
game=$!
poll() {
    n=0
    until "$@"; do
        kill -0 "$game" 2>/dev/null || return 1
        n=$((n + 1)); [ "$n" -ge 200 ] && return 1
        sleep 0.1
    done
}
# The game's window, looked up afresh each time: SDL may replace the first window it
# opens with another when the renderer starts.
window() { xdotool search --name '^Korvald$' 2>/dev/null | tail -n 1; }
has_window() { [ -n "$(window)" ]; }
size() {
    WIDTH=; HEIGHT=
    eval "$(xdotool getwindowgeometry --shell "$(window)" 2>/dev/null)"
    echo "${WIDTH}x${HEIGHT}"
}
# Keeps the size it saw in $seen: the window may be replaced right after.
size_is() { seen=$(size); [ "$seen" = "$1" ]; }
# ESCAPE on the title quits; a press the frame's key poll missed is pressed again.
quit_on_title() {
    n=0
    while kill -0 "$game" 2>/dev/null && [ "$n" -lt 40 ]; do
        xdotool windowfocus "$(window)" keydown Escape sleep 0.1 keyup Escape 2>/dev/null
        sleep 0.4; n=$((n + 1))
    done
    if kill -0 "$game" 2>/dev/null; then echo "the game did not quit"; fi
}
# Ends the game; says so if it had already ended by itself.
stop() {
    if kill -0 "$game" 2>/dev/null; then
        kill -KILL "$game"; wait "$game" 2>/dev/null
    else
        wait "$game"; echo "the game ended by itself with status $?"
    fi
}
# The trace holds more lines than the one written before the banner: the frame loop,
# which handles the window's keys, runs.
looping() { [ "$(cat trace.jsonl 2>/dev/null | wc -l)" -ge 3 ]; }
# The recording is written as the game samples the keys.
recorded() { grep -c "$1" recording.txt 2>/dev/null || true; }
recorded_more() { [ "$(recorded "$1")" -gt "$2" ]; }
poll has_window
)sh";

// Waits for the window to take the size the screen calls for and prints it as "SIZE WxH".
std::string SizeDriver(const std::string& expected)
{
    return kDriverStart + "poll size_is " + expected + R"sh(
echo "SIZE $seen"
stop
exit 0
)sh";
}

TEST_F(LiveWindowTest, TheWindowSuitsTheScreen)
{
    const struct {
        const char* screen;
        const char* window;
    } cases[] = {
        {"1024x768", "800x600"},
        {"1920x1080", "800x600"},
        {"2560x1600", "1600x1200"},  // the largest whole multiple that fits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        GameDir dir;
        const GameResult window =
            RunOnScreen(dir, c.screen, {"--window", "--mute"}, SizeDriver(c.window));
        EXPECT_EQ(window.output, std::string("SIZE ") + c.window + "\n");
        const GameResult full = RunOnScreen(dir, c.screen, {"--mute"}, SizeDriver(c.screen));
        EXPECT_EQ(full.output, std::string("SIZE ") + c.screen + "\n");
    }
}

// Prints the window's size once it is `first`, then again after F11 once it is `second`
// and after Alt+Enter once it is `first` again. The keys go in once the frame loop runs.
std::string ToggleDriver(const std::string& first, const std::string& second)
{
    return kDriverStart + "first=" + first + "\nsecond=" + second + R"sh(
poll size_is "$first"; echo "SIZE $seen"
poll looping
xdotool windowfocus "$(window)" key F11
poll size_is "$second"; echo "SIZE $seen"
xdotool windowfocus "$(window)" key alt+Return
poll size_is "$first"; echo "SIZE $seen"
stop
exit 0
)sh";
}

TEST_F(LiveWindowTest, FullScreenKeysSwitchBackAndForth)
{
    const std::string window = "800x600";
    const std::string screen = "1920x1080";
    const std::vector<std::string> args = {"--mute", "--trace", "trace.jsonl"};
    GameDir dir;
    std::vector<std::string> windowArgs = args;
    windowArgs.push_back("--window");
    const GameResult fromWindow =
        RunOnScreen(dir, "1920x1080", windowArgs, ToggleDriver(window, screen));
    EXPECT_EQ(fromWindow.output, "SIZE " + window + "\nSIZE " + screen + "\nSIZE " + window + "\n");
    const GameResult fromFullScreen =
        RunOnScreen(dir, "1920x1080", args, ToggleDriver(screen, window));
    EXPECT_EQ(fromFullScreen.output,
              "SIZE " + screen + "\nSIZE " + window + "\nSIZE " + screen + "\n");
}

// Once the frame loop runs: F11 twice (there and back again), then ESCAPE on the title,
// which quits. Prints the window's size after each switch.
std::string SwitchTwiceDriver(const std::string& first, const std::string& second)
{
    return kDriverStart + "first=" + first + "\nsecond=" + second + R"sh(
poll size_is "$first"; echo "SIZE $seen"
poll looping
xdotool windowfocus "$(window)" key F11
poll size_is "$second"; echo "SIZE $seen"
xdotool windowfocus "$(window)" key F11
poll size_is "$first"; echo "SIZE $seen"
quit_on_title
stop >/dev/null
exit 0
)sh";
}

// The player's settings keep the mode the game closes in, whatever the command line
// started it in: switched there and back, the game ends as it started.
TEST_F(LiveWindowTest, SwitchedThereAndBackTheModeTheGameClosesInIsKept)
{
    const std::string window = "800x600";
    const std::string screen = "1920x1080";
    const struct {
        const char* name;
        const char* option;
        const char* fileBefore;  // "" for none
        std::string first, second;
        const char* kept;
    } cases[] = {
        {"--window, no file", "--window", "", window, screen, "FullScreen=0\n"},
        {"--window over full screen", "--window", "[Player]\nFullScreen=1\n", window, screen,
         "FullScreen=0\n"},
        {"--fullscreen over a window", "--fullscreen", "[Player]\nFullScreen=0\n", screen, window,
         "FullScreen=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GameDir dir;
        if (*c.fileBefore != '\0') dir.Write("KorvaldPrefs.ini", c.fileBefore);
        const GameResult run =
            RunOnScreen(dir, "1920x1080", {"--mute", "--trace", "trace.jsonl", c.option},
                        SwitchTwiceDriver(c.first, c.second));
        EXPECT_EQ(run.output,
                  "SIZE " + c.first + "\nSIZE " + c.second + "\nSIZE " + c.first + "\n");
        const std::string kept = dir.Read("KorvaldPrefs.ini");
        EXPECT_NE(kept.find(c.kept), std::string::npos) << kept;
    }
}

// From a full-screen start, once the frame loop runs: F11, the window's size hints, a
// resize, the scaling and music keys, and ESCAPE on the title, which quits.
const std::string kSettingsDriver = kDriverStart + R"sh(
poll looping
xdotool windowfocus "$(window)" key F11
poll size_is 800x600
xprop -id "$(window)" WM_NORMAL_HINTS
xprop -id "$(window)" WM_CLASS
xprop -id "$(window)" _NET_WM_ICON | head -n 1
xdotool windowsize "$(window)" 1000 700
poll size_is 1000x700
xdotool windowfocus "$(window)" key F9 key m
quit_on_title
stop >/dev/null
exit 0
)sh";

TEST_F(LiveWindowTest, AfterFullScreenTheWindowResizesAndTheSettingsAreKept)
{
    GameDir dir;
    const GameResult first =
        RunOnScreen(dir, "1920x1080", {"--mute", "--trace", "trace.jsonl"}, kSettingsDriver);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output.find("the game did not quit"), std::string::npos) << first.output;
    // What a window manager goes by: a lower bound where the picture still reads, and no
    // upper one, so the window can be resized and maximised.
    EXPECT_NE(first.output.find("program specified minimum size: 600 by 450"), std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("maximum size"), std::string::npos) << first.output;
    // The game's own icon, and the name that ties the window to the menu entry.
    EXPECT_NE(first.output.find("Icon (64 x 64)"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find(std::string("\"") + KORVALD_APP_ID + "\""), std::string::npos)
        << first.output;
    const std::string kept = dir.Read("KorvaldPrefs.ini");
    for (const char* line : {"FullScreen=0\n", "WindowWidth=1000\n", "WindowHeight=700\n",
                             "Scaling=1\n", "Music=0\n", "Effects=1\n"}) {
        EXPECT_NE(kept.find(line), std::string::npos) << line << kept;
    }
    EXPECT_NE(dir.Read("Korvald.ini").find("Hi=0"), std::string::npos);

    // The next start is a window of that size; --fullscreen holds for its run only.
    const GameResult again = RunOnScreen(dir, "1920x1080", {"--mute"}, SizeDriver("1000x700"));
    EXPECT_EQ(again.output, "SIZE 1000x700\n");
    const GameResult full =
        RunOnScreen(dir, "1920x1080", {"--mute", "--fullscreen"}, SizeDriver("1920x1080"));
    EXPECT_EQ(full.output, "SIZE 1920x1080\n");
    EXPECT_EQ(dir.Read("KorvaldPrefs.ini"), kept);
}

// Focuses the window and, once the frame loop runs, plays: taps of SPACE (the first
// starts a game), the full-screen key twice, and Alt+Enter twice. Each press and release
// waits until the recording shows the game saw it. The game ends itself at its frame
// limit.
const std::string kPlayDriver = kDriverStart + R"sh(
poll looping
xdotool mousemove 400 300 windowfocus --sync "$(window)" 2>/dev/null
tap() {
    n=$(recorded "space down"); xdotool keydown space; poll recorded_more "space down" "$n"
    n=$(recorded "space up"); xdotool keyup space; poll recorded_more "space up" "$n"
}
tap; tap; tap
xdotool key F11; tap; tap
xdotool key F11; tap; tap; tap
xdotool key alt+Return; tap; tap
xdotool key alt+Return; tap; tap
wait "$game"
)sh";

TEST_F(LiveWindowTest, AGameRecordedFromLiveKeysPlaysBackHeadless)
{
    GameDir dir;
    const GameResult live =
        WithTrace(RunOnScreen(dir, "1024x768",
                              {"--window", "--mute", "--seed", "23", "--frames", "400", "--record",
                               "recording.txt", "--trace", "trace.jsonl"},
                              kPlayDriver),
                  dir, "trace.jsonl");
    ASSERT_EQ(live.exitCode, 0) << live.output;
    const std::string recording = dir.Read("recording.txt");
    ASSERT_NE(recording.find("space down"), std::string::npos) << "no key reached the game:\n"
                                                               << recording << live.output;

    GameDir replayDir;
    const GameResult replay = RunGame(replayDir, recording, {"--frames", "400"});
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_GE(replay.FirstFrame("GameState", gsPlaying), 1) << "the taps started a game";
    EXPECT_TRUE(replay.traceText == live.traceText) << "recording:\n" << recording;
}

// A display that waits for its retrace: every present waits for the next multiple of
// the refresh period, as a driver with vsync does. The game's own window code calls
// this definition in place of SDL's (this test program defines it, so it wins at link
// time); when no rate is set it hands straight over to SDL.
std::atomic<int> gRefreshHz{0};

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* renderer)
{
    using Present = void (*)(SDL_Renderer*);
    static const auto real = reinterpret_cast<Present>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    if (const int hz = gRefreshHz.load(); hz > 0) {
        const auto period = std::chrono::nanoseconds(1'000'000'000 / hz);
        const auto sinceEpoch = Clock::now().time_since_epoch();
        std::this_thread::sleep_until(Clock::time_point((sinceEpoch / period + 1) * period));
    }
    if (real != nullptr) real(renderer);
}

namespace {

// Notes when each frame starts and stops the loop after a number of frames.
class FrameClock : public FrameObserver {
public:
    explicit FrameClock(size_t frames) : frames_(frames) {}
    void AfterHighScoreRead(TForm1&) override {}
    void BeforeFrame(TForm1&) override { starts.push_back(Clock::now()); }
    void AfterFrame(TForm1&) override
    {
        if (starts.size() >= frames_) Application->StopNow();
    }
    std::vector<Clock::time_point> starts;

private:
    size_t frames_;
};

// The whole game in this process, in a window of SDL's dummy video driver.
class VsyncTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.Path());
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    void TearDown() override
    {
        gRefreshHz = 0;
        ::unsetenv("SDL_VIDEODRIVER");
        std::filesystem::current_path(previous_);
    }

    GameDir dir_;
    std::filesystem::path previous_;
};

TEST_F(VsyncTest, RetraceWaitsNeitherSpeedUpNorSlowDownTheGame)
{
    constexpr size_t kFrames = 80;
    constexpr size_t kSettled = 10;  // the first frames may still feel the start
    for (const int hz : {60, 75, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        FrameClock clock(kFrames);
        {
            SessionSetup setup;
            setup.platform.mode = cdx::DisplayMode::Window;
            setup.seed = 7;
            setup.observer = &clock;
            GameSession session(std::move(setup));
            if (!cdx::WindowOpen()) GTEST_SKIP() << "no window on SDL's dummy video driver";
            ASSERT_TRUE(session.Started()) << "start-up failed";
            gRefreshHz = hz;
            session.Run();
            gRefreshHz = 0;
        }
        ASSERT_EQ(clock.starts.size(), kFrames);
        std::vector<double> periodsMs;
        for (size_t i = kSettled + 1; i < kFrames; ++i) {
            const std::chrono::duration<double, std::milli> period =
                clock.starts[i] - clock.starts[i - 1];
            periodsMs.push_back(period.count());
        }
        const double retraceMs = 1000.0 / hz;
        // A stalled scheduler can stretch single frames, so the typical frame is the
        // median. It is 20 ms, and stays well short of 25 ms on a machine whose cores are
        // busy with a build: the wait for the retrace fits into the frame instead of
        // adding a refresh period to it (which would give 33 ms at 60 Hz and 27 ms at
        // 75 Hz).
        std::vector<double> sorted = periodsMs;
        std::ranges::sort(sorted);
        const double medianMs = sorted[sorted.size() / 2];
        EXPECT_GE(medianMs, 19.8);
        EXPECT_LT(medianMs, 25.0);
        // And no frame catches up on a late one by coming before the next retrace.
        EXPECT_GE(sorted.front(), retraceMs)
            << "a frame " << sorted.front() << " ms after the one before";
    }
}

}  // namespace
