// The game in a real window: it draws the very frames the headless game draws, full
// screen or not; its window suits the screen; a game recorded from live keys, with the
// full-screen key pressed in between, plays back headless frame for frame; and a display
// that waits for its retrace at 60, 75 or 144 Hz keeps the game at 50 frames a second.
#include <SDL.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "cdx/Platform.h"
#include "cdx/SdlDisplay.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"
#include "sound/SoundSystem.h"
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
    return RunRaw(dir, args, prefix);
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

// Starts the game, waits for its window and prints the window's size as "SIZE WxH".
const char* kSizeDriver = R"sh(
"$@" &
game=$!
window=$(timeout 20 xdotool search --sync --name '^Korvald$' | head -n 1)
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
echo "SIZE ${WIDTH}x${HEIGHT}"
{ kill -KILL "$game"; wait "$game"; } 2>/dev/null
exit 0
)sh";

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
        const GameResult window = RunOnScreen(dir, c.screen, {"--window", "--mute"}, kSizeDriver);
        EXPECT_NE(window.output.find(std::string("SIZE ") + c.window + "\n"), std::string::npos)
            << window.output;
        const GameResult full = RunOnScreen(dir, c.screen, {"--mute"}, kSizeDriver);
        EXPECT_NE(full.output.find(std::string("SIZE ") + c.screen + "\n"), std::string::npos)
            << full.output;
    }
}

// Starts the game and prints its window's size, then again after each of F11 and
// Alt+Enter once the frame loop (which handles them) runs.
const char* kToggleDriver = R"sh(
"$@" &
game=$!
window=$(timeout 20 xdotool search --sync --name '^Korvald$' | head -n 1)
size() { eval "$(xdotool getwindowgeometry --shell "$window")"; echo "SIZE ${WIDTH}x${HEIGHT}"; }
sleep 0.5
size
sleep 3.5
xdotool windowfocus "$window" key F11
sleep 1
size
xdotool windowfocus "$window" key alt+Return
sleep 1
size
{ kill -KILL "$game"; wait "$game"; } 2>/dev/null
exit 0
)sh";

TEST_F(LiveWindowTest, FullScreenKeysSwitchBackAndForth)
{
    const std::string window = "SIZE 800x600\n";
    const std::string screen = "SIZE 1920x1080\n";
    GameDir dir;
    const GameResult fromWindow =
        RunOnScreen(dir, "1920x1080", {"--window", "--mute"}, kToggleDriver);
    EXPECT_EQ(fromWindow.output, window + screen + window);
    const GameResult fromFullScreen = RunOnScreen(dir, "1920x1080", {"--mute"}, kToggleDriver);
    EXPECT_EQ(fromFullScreen.output, screen + window + screen);
}

// From a full-screen start: F11 once the frame loop runs, the window's size hints, a
// resize, the scaling and music keys, and ESCAPE on the title, which quits.
const char* kSettingsDriver = R"sh(
"$@" &
game=$!
timeout 20 xdotool search --sync --name '^Korvald$' >/dev/null
sleep 4
# The window as it is once the game runs (a renderer may have made it anew on the way).
window=$(xdotool search --name '^Korvald$' | head -n 1)
xdotool windowfocus "$window" key F11
sleep 1
xprop -id "$window" WM_NORMAL_HINTS
xprop -id "$window" WM_CLASS
xprop -id "$window" _NET_WM_ICON | head -n 1
xdotool windowsize "$window" 1000 700
sleep 0.5
xdotool windowfocus "$window" key F9 key m
sleep 0.3
xdotool windowfocus "$window" key Escape
for i in $(seq 50); do kill -0 "$game" 2>/dev/null || break; sleep 0.2; done
kill "$game" 2>/dev/null
wait "$game"
)sh";

TEST_F(LiveWindowTest, AfterFullScreenTheWindowResizesAndTheSettingsAreKept)
{
    GameDir dir;
    const GameResult first = RunOnScreen(dir, "1920x1080", {"--mute"}, kSettingsDriver);
    ASSERT_EQ(first.exitCode, 0) << first.output;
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
    const GameResult again = RunOnScreen(dir, "1920x1080", {"--mute"}, kSizeDriver);
    EXPECT_NE(again.output.find("SIZE 1000x700\n"), std::string::npos) << again.output;
    const GameResult full = RunOnScreen(dir, "1920x1080", {"--mute", "--fullscreen"}, kSizeDriver);
    EXPECT_NE(full.output.find("SIZE 1920x1080\n"), std::string::npos) << full.output;
    EXPECT_EQ(dir.Read("KorvaldPrefs.ini"), kept);
}

// Starts the game, focuses its window once the banner has faded, and plays: taps of
// SPACE (the first starts a game), the full-screen key twice, and Alt+Enter twice. The
// game ends itself at its frame limit.
const char* kPlayDriver = R"sh(
"$@" &
game=$!
window=$(timeout 20 xdotool search --sync --name '^Korvald$' | head -n 1)
xdotool mousemove 400 300 windowfocus --sync "$window" 2>/dev/null
sleep 3.5
tap() { xdotool keydown space; sleep 0.08; xdotool keyup space; sleep 0.12; }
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
        cdx::Config() = {};
        cdx::Config().mode = cdx::DisplayMode::Window;
        sound::Configure(sound::Output::Silent);
        Application = &application_;
    }
    void TearDown() override
    {
        gRefreshHz = 0;
        sound::Shutdown();
        cdx::ShutdownDisplay();
        cdx::Config() = {};
        Application = nullptr;
        ::unsetenv("SDL_VIDEODRIVER");
        std::filesystem::current_path(previous_);
    }

    GameDir dir_;
    TApplication application_;
    std::filesystem::path previous_;
};

TEST_F(VsyncTest, RetraceWaitsNeitherSpeedUpNorSlowDownTheGame)
{
    constexpr size_t kFrames = 80;
    constexpr size_t kSettled = 10;  // the first frames may still feel the start
    for (const int hz : {60, 75, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        application_ = {};
        FrameClock clock(kFrames);
        {
            TForm1 form(7);
            if (!cdx::WindowOpen()) GTEST_SKIP() << "no window on SDL's dummy video driver";
            ASSERT_EQ(application_.ExitCode, 0) << "start-up failed";
            form.Observer = &clock;
            application_.SetMainForm(&form);
            gRefreshHz = hz;
            application_.Run();
            gRefreshHz = 0;
            application_.SetMainForm(nullptr);
        }
        cdx::ShutdownDisplay();
        ASSERT_EQ(clock.starts.size(), kFrames);
        const std::chrono::duration<double, std::milli> span =
            clock.starts.back() - clock.starts[kSettled];
        const double meanMs = span.count() / static_cast<double>(kFrames - 1 - kSettled);
        // Never faster than 50 frames a second; and the wait for the retrace fits into
        // the 20 ms of a frame instead of adding a refresh period to it (which would
        // give 33 ms at 60 Hz and 27 ms at 75 Hz).
        EXPECT_GE(meanMs, 19.8);
        EXPECT_LT(meanMs, 23.0);
    }
}

}  // namespace
