// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A gamepad in a real window: the game in this process, on a virtual X server of its
// own, with game controllers made by SDL's virtual joystick support. A face button is
// SPACE (a tap fires, a hold reverses the gun), Back leaves the game and quits the title,
// a pad plugged in mid-game works at once, a second pad works like the first, and the
// sticks and triggers never act as a key.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"
#include "support/GameRun.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// An X server of the test's own for as long as the object lives; DISPLAY points at it.
class VirtualScreen {
public:
    VirtualScreen()
    {
        const int first = 300 + ::getpid() % 20000;
        for (int display = first; display < first + 20 && pid_ == 0; ++display) {
            if (fs::exists("/tmp/.X11-unix/X" + std::to_string(display))) continue;
            const std::string name = ":" + std::to_string(display);
            std::vector<std::string> args = {"Xvfb",        name,        "-screen", "0",
                                             "1024x768x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            pid_t pid = 0;
            if (::posix_spawnp(&pid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0) return;
            const auto socket = "/tmp/.X11-unix/X" + std::to_string(display);
            for (int i = 0; i < 200 && !fs::exists(socket); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            if (!fs::exists(socket)) {
                ::kill(pid, SIGKILL);
                ::waitpid(pid, nullptr, 0);
                continue;
            }
            pid_ = pid;
            if (const char* old = std::getenv("DISPLAY")) previous_ = old;
            ::setenv("DISPLAY", name.c_str(), 1);
        }
    }
    ~VirtualScreen()
    {
        if (pid_ == 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        if (previous_.empty())
            ::unsetenv("DISPLAY");
        else
            ::setenv("DISPLAY", previous_.c_str(), 1);
    }
    bool Running() const { return pid_ != 0; }

private:
    pid_t pid_ = 0;
    std::string previous_;
};

// One virtual game controller: attached on creation, its buttons and axes set by hand.
class Pad {
public:
    Pad()
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Korvald test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) joystick_ = SDL_JoystickOpen(index);
    }
    ~Pad()
    {
        if (joystick_ == nullptr) return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
        SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == id) SDL_JoystickDetachVirtual(i);
        }
    }
    bool Attached() const { return joystick_ != nullptr; }
    void Button(SDL_GameControllerButton button, bool down)
    {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }
    void Axis(SDL_GameControllerAxis axis, Sint16 value)
    {
        SDL_JoystickSetVirtualAxis(joystick_, axis, value);
    }

private:
    SDL_Joystick* joystick_ = nullptr;
};

// Plays a list of steps, one at a time: each is called once a frame, before the frame,
// with the frame's number, until it says it is done. A step's pads act in the next
// frame's message step, and that frame's poll sees them.
class PadDriver : public FrameObserver {
public:
    using Step = std::function<bool(TForm1&, long frame)>;
    explicit PadDriver(std::vector<Step> steps) : steps_(std::move(steps)) {}

    void AfterHighScoreRead(TForm1&) override {}
    void BeforeFrame(TForm1& form) override
    {
        ++frame_;
        if (frame_ > kFrameLimit) {
            Application->StopNow();
            return;
        }
        if (next_ < steps_.size() && steps_[next_](form, frame_)) ++next_;
    }
    void AfterFrame(TForm1&) override {}
    size_t StepsDone() const { return next_; }
    long Frame() const { return frame_; }

    static constexpr long kFrameLimit = 3000;  // a minute of play at most

private:
    std::vector<Step> steps_;
    size_t next_ = 0;
    long frame_ = 0;
};

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "no Xvfb";
        previous_ = fs::current_path();
        fs::current_path(dir_.Path());
    }
    void TearDown() override { fs::current_path(previous_); }

    GameDir dir_;
    fs::path previous_;
};

TEST_F(GamepadTest, FaceButtonsFireAndReverseBackQuitsAndSticksNeverActAsKeys)
{
    VirtualScreen screen;
    ASSERT_TRUE(screen.Running()) << "no virtual X server could be started";

    std::array<std::unique_ptr<Pad>, 2> pads;
    int32_t heatBefore = 0, senseBefore = 0;
    long waited = 0;
    bool firstPadFired = false, reversed = false, secondPadFired = false, strayKey = false;

    auto press = [&](size_t pad, SDL_GameControllerButton button, bool down) {
        return [&, pad, button, down](TForm1& form, long) {
            pads[pad]->Button(button, down);
            heatBefore = form.Play.Heat;
            senseBefore = form.Play.GunCounterClockwise;
            waited = 0;
            return true;
        };
    };
    // A shot raises the heat; the press shows within a few frames.
    auto fired = [&](bool& result) {
        return [&](TForm1& form, long) {
            result = result || form.Play.Heat > heatBefore;
            return result || ++waited > 10;
        };
    };

    std::vector<PadDriver::Step> steps = {
        // A pad plugged in before the game reads its keys.
        [&](TForm1&, long) {
            pads[0] = std::make_unique<Pad>();
            return pads[0]->Attached();
        },
        // On the title, a press and release of A starts a game.
        [&](TForm1& form, long) {
            pads[0]->Button(SDL_CONTROLLER_BUTTON_A, true);
            return form.Play.GameState == gsTitle;
        },
        [&](TForm1& form, long) {
            pads[0]->Button(SDL_CONTROLLER_BUTTON_A, false);
            return form.Play.GameState == gsPlaying && form.Play.HoldCounter == 0;
        },
        // A tap of A fires.
        press(0, SDL_CONTROLLER_BUTTON_A, true),
        press(0, SDL_CONTROLLER_BUTTON_A, false),
        fired(firstPadFired),
        // Holding A reverses the way the gun steps.
        press(0, SDL_CONTROLLER_BUTTON_A, true),
        [&](TForm1& form, long) {
            reversed = form.Play.GunCounterClockwise != senseBefore;
            return reversed || ++waited > 120;
        },
        press(0, SDL_CONTROLLER_BUTTON_A, false),
        // Once the release has been seen and the gun is cool again, ...
        [&](TForm1& form, long) {
            heatBefore = form.Play.Heat;
            senseBefore = form.Play.GunCounterClockwise;
            waited = 0;
            return form.Play.HoldCounter == 0 && form.Play.Heat == 0;
        },
        // ...sticks pushed to every edge and both triggers pulled, drifting: no key.
        [&](TForm1& form, long frame) {
            const auto drift = static_cast<Sint16>((frame % 7) * 1000);
            for (auto axis : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                              SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY}) {
                pads[0]->Axis(axis, frame % 2 ? 32767 : static_cast<Sint16>(-32768 + drift));
            }
            pads[0]->Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
            pads[0]->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, static_cast<Sint16>(30000 + drift));
            strayKey = strayKey || form.Play.Heat > heatBefore || form.Play.HoldCounter != 0 ||
                       form.Play.GunCounterClockwise != senseBefore;
            heatBefore = form.Play.Heat;
            return ++waited > 40;
        },
        [&](TForm1& form, long) {
            for (int axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis)
                pads[0]->Axis(static_cast<SDL_GameControllerAxis>(axis), 0);
            strayKey = strayKey || form.Play.Heat > heatBefore || form.Play.HoldCounter != 0;
            return true;
        },
        // A second pad, plugged in mid-game, fires at once.
        [&](TForm1&, long) {
            pads[1] = std::make_unique<Pad>();
            return pads[1]->Attached();
        },
        press(1, SDL_CONTROLLER_BUTTON_X, true),
        press(1, SDL_CONTROLLER_BUTTON_X, false),
        fired(secondPadFired),
        // Back on the second pad leaves the game for the title...
        press(1, SDL_CONTROLLER_BUTTON_BACK, true),
        [&](TForm1& form, long) {
            pads[1]->Button(SDL_CONTROLLER_BUTTON_BACK, false);
            return form.Play.GameState == gsTitle;
        },
        // ...and Back on the first, on the title, quits.
        press(0, SDL_CONTROLLER_BUTTON_BACK, true),
    };
    const size_t stepCount = steps.size();
    PadDriver driver(std::move(steps));
    {
        SessionSetup setup;
        setup.platform.mode = cdx::DisplayMode::Window;
        setup.seed = 11;
        setup.observer = &driver;
        GameSession session(std::move(setup));
        ASSERT_TRUE(session.Started()) << "start-up failed";
        session.Run();
        pads = {};
    }
    EXPECT_TRUE(firstPadFired) << "a tap of A fired no shot";
    EXPECT_TRUE(reversed) << "holding A never reversed the gun";
    EXPECT_FALSE(strayKey) << "a stick or a trigger acted as a key";
    EXPECT_TRUE(secondPadFired) << "a pad plugged in mid-game did not fire";
    EXPECT_EQ(driver.StepsDone(), stepCount) << "the game stopped before every step was done";
    EXPECT_LT(driver.Frame(), PadDriver::kFrameLimit)
        << "Back on the title did not quit within a minute; steps done: " << driver.StepsDone();
}

}  // namespace
