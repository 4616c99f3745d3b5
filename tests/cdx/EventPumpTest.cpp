// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "cdx/CDXInput.h"
#include "cdx/LiveKeyTable.h"
#include "cdx/Platform.h"
#include "cdx/TestSupport.h"

namespace {

using cdx::LiveKeys;

// SDL's event queue without a window: what the message step sees of the devices.
class EventPumpTest : public testing::Test {
protected:
    // Window mode is needed because in headless mode PumpEvents leaves the SDL queue alone.
    EventPumpTest() : config_(cdx::DisplayMode::Window) {}

    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        // Whatever is already queued would otherwise be pumped along with a test's own events and
        // upset the expected results.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        // The live key table is one shared instance that outlives the fixture, so a key left down
        // by an earlier test would still be down here. TearDown releases it again for tests that
        // do not use this fixture.
        cdx::LiveKeyTableInstance().ReleaseAll();
    }

    void TearDown() override
    {
        cdx::LiveKeyTableInstance().ReleaseAll();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    // SDL copies the event into its queue, so passing the address of the parameter is fine. It
    // returns 1 when queued, 0 when a filter dropped it and a negative value on error.
    static void Push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }

    // Only the keycode is filled in; the scancode stays zero, so these tests cover mapping by
    // keycode.
    static SDL_Event Key(bool down, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.repeat = repeat;
        e.key.keysym.sym = sym;
        e.key.keysym.mod = mod;
        return e;
    }

    static SDL_Event Mouse(bool down, Uint8 button)
    {
        SDL_Event e{};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.button = button;
        return e;
    }

    // The pad id matters because buttons are held per pad: the unplug test uses 3 and 4 to tell
    // two pads apart.
    static SDL_Event Pad(bool down, Uint8 button, SDL_JoystickID which = 3)
    {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.cbutton.button = button;
        e.cbutton.which = which;
        return e;
    }

    // For input that should yield no platform event. Tests expecting a close request call Push and
    // PumpEvents themselves, as the empty check here would fail.
    static void PushAndPump(SDL_Event event)
    {
        Push(event);
        EXPECT_TRUE(cdx::PumpEvents().empty());
    }

    cdxtest::ConfigGuard config_;
};

TEST_F(EventPumpTest, EverySourceFeedsItsKey)
{
    const struct {
        const char* what;
        SDL_Event down;
        SDL_Event up;
        int code;  // -1: mapped onto nothing
    } cases[] = {
        {"space", Key(true, SDLK_SPACE), Key(false, SDLK_SPACE), kKeySpace},
        {"return", Key(true, SDLK_RETURN), Key(false, SDLK_RETURN), kKeySpace},
        {"keypad enter", Key(true, SDLK_KP_ENTER), Key(false, SDLK_KP_ENTER), kKeySpace},
        {"escape", Key(true, SDLK_ESCAPE), Key(false, SDLK_ESCAPE), kKeyEscape},
        {"left button", Mouse(true, SDL_BUTTON_LEFT), Mouse(false, SDL_BUTTON_LEFT), kKeySpace},
        {"right button", Mouse(true, SDL_BUTTON_RIGHT), Mouse(false, SDL_BUTTON_RIGHT), kKeyEscape},
        {"pad A", Pad(true, SDL_CONTROLLER_BUTTON_A), Pad(false, SDL_CONTROLLER_BUTTON_A),
         kKeySpace},
        {"pad B", Pad(true, SDL_CONTROLLER_BUTTON_B), Pad(false, SDL_CONTROLLER_BUTTON_B),
         kKeySpace},
        {"pad X", Pad(true, SDL_CONTROLLER_BUTTON_X), Pad(false, SDL_CONTROLLER_BUTTON_X),
         kKeySpace},
        {"pad Y", Pad(true, SDL_CONTROLLER_BUTTON_Y), Pad(false, SDL_CONTROLLER_BUTTON_Y),
         kKeySpace},
        {"pad back", Pad(true, SDL_CONTROLLER_BUTTON_BACK), Pad(false, SDL_CONTROLLER_BUTTON_BACK),
         kKeyEscape},
        {"pad start", Pad(true, SDL_CONTROLLER_BUTTON_START),
         Pad(false, SDL_CONTROLLER_BUTTON_START), kKeyEscape},
        {"letter a", Key(true, SDLK_a), Key(false, SDLK_a), -1},
        {"middle button", Mouse(true, SDL_BUTTON_MIDDLE), Mouse(false, SDL_BUTTON_MIDDLE), -1},
        {"pad d-pad", Pad(true, SDL_CONTROLLER_BUTTON_DPAD_UP),
         Pad(false, SDL_CONTROLLER_BUTTON_DPAD_UP), -1},
    };
    for (const auto& c : cases) {
        PushAndPump(c.down);
        // Checks the full range of codes, so a source that also sets some other key is caught. For
        // a code of -1 the comparison is false throughout, meaning nothing may be down.
        for (int code = 0; code < 256; ++code) {
            EXPECT_EQ(LiveKeys().IsDown(code), code == c.code) << c.what << ", code " << code;
        }
        // The table is not reset between cases, so a release that fails to work would also spoil
        // the next case.
        PushAndPump(c.up);
        EXPECT_FALSE(LiveKeys().IsDown(kKeySpace)) << c.what;
        EXPECT_FALSE(LiveKeys().IsDown(kKeyEscape)) << c.what;
    }
}

TEST_F(EventPumpTest, AKeyHeldBySeveralSourcesStaysDownUntilTheLastLetsGo)
{
    Push(Key(true, SDLK_SPACE));
    Push(Mouse(true, SDL_BUTTON_LEFT));
    Push(Pad(true, SDL_CONTROLLER_BUTTON_A));
    cdx::PumpEvents();
    ASSERT_TRUE(LiveKeys().IsDown(kKeySpace));

    PushAndPump(Key(false, SDLK_SPACE));
    EXPECT_TRUE(LiveKeys().IsDown(kKeySpace)) << "mouse and pad still hold it";
    // This rules out a bare counter: three presses less two key releases would leave one, and the
    // pad's release below would then drop the key while the mouse still holds it.
    PushAndPump(Key(false, SDLK_SPACE));
    EXPECT_TRUE(LiveKeys().IsDown(kKeySpace)) << "a second release of the key changes nothing";
    PushAndPump(Pad(false, SDL_CONTROLLER_BUTTON_A));
    EXPECT_TRUE(LiveKeys().IsDown(kKeySpace));
    PushAndPump(Mouse(false, SDL_BUTTON_LEFT));
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace));
}

TEST_F(EventPumpTest, KeyRepeatIsNotAnotherSource)
{
    Push(Key(true, SDLK_SPACE));
    // The last argument sets SDL's repeat flag. If repeats counted as presses, one release would
    // leave five of the six outstanding and the key would stay down.
    for (int i = 0; i < 5; ++i) Push(Key(true, SDLK_SPACE, KMOD_NONE, 1));
    cdx::PumpEvents();
    PushAndPump(Key(false, SDLK_SPACE));
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace));
}

TEST_F(EventPumpTest, UnpluggedPadLetsGoOfItsButtonsOnly)
{
    // Pad 3 holds Space through A and Escape through Start, and pad 4 holds Space through X.
    // Removing pad 3 sends no button releases, so the pump must drop its holds itself: Escape goes
    // up, Space stays down.
    Push(Pad(true, SDL_CONTROLLER_BUTTON_A, 3));
    Push(Pad(true, SDL_CONTROLLER_BUTTON_START, 3));
    Push(Pad(true, SDL_CONTROLLER_BUTTON_X, 4));
    cdx::PumpEvents();
    SDL_Event removed{};
    removed.type = SDL_CONTROLLERDEVICEREMOVED;
    removed.cdevice.which = 3;
    PushAndPump(removed);
    EXPECT_FALSE(LiveKeys().IsDown(kKeyEscape));
    EXPECT_TRUE(LiveKeys().IsDown(kKeySpace)) << "pad 4 still holds X";
    PushAndPump(Pad(false, SDL_CONTROLLER_BUTTON_X, 4));
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace));
}

// No release events are pushed, since a window without focus may never be told of them; the focus
// event alone has to clear both keyboard and mouse holds.
TEST_F(EventPumpTest, LosingFocusLetsGoOfEverything)
{
    Push(Key(true, SDLK_ESCAPE));
    Push(Mouse(true, SDL_BUTTON_LEFT));
    cdx::PumpEvents();
    SDL_Event focus{};
    focus.type = SDL_WINDOWEVENT;
    focus.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    PushAndPump(focus);
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace));
    EXPECT_FALSE(LiveKeys().IsDown(kKeyEscape));
}

TEST_F(EventPumpTest, WindowCommandsNeverReachTheGame)
{
    // Return without Alt feeds Space, so the modifier is what keeps this press out of the table.
    // The repeat and the release must be kept out as well.
    PushAndPump(Key(true, SDLK_RETURN, KMOD_LALT));
    PushAndPump(Key(true, SDLK_RETURN, KMOD_LALT, 1));
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace)) << "Alt+Enter toggles full screen";
    PushAndPump(Key(false, SDLK_RETURN, KMOD_LALT));
    PushAndPump(Key(true, SDLK_F11));
    PushAndPump(Key(false, SDLK_F11));
    for (int code = 0; code < 256; ++code) EXPECT_FALSE(LiveKeys().IsDown(code)) << code;
}

TEST_F(EventPumpTest, CloseAndQuitAreOneRequestFollowedByTheScriptedOnes)
{
    int asked = 0;
    // The lambda holds a reference to the local counter, so it must not be called after this test
    // returns.
    cdx::Config().scriptedEvents = [&asked] {
        ++asked;
        return std::vector<cdx::PlatformEvent>{cdx::PlatformEvent::CloseRequested};
    };
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    // The window's close and SDL's quit are queued before a single pump, which must merge them
    // into one request.
    Push(close);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    Push(quit);
    EXPECT_EQ(cdx::PumpEvents().size(), 2u) << "one from the window, one from the script";
    EXPECT_EQ(cdx::PumpEvents().size(), 1u) << "only the script's";
    // The script is asked once per pump, also when SDL had nothing queued.
    EXPECT_EQ(asked, 2);
}

TEST_F(EventPumpTest, KeyboardReaderSeesPushedEvents)
{
    CDXInput input;
    ASSERT_EQ(input.Create(nullptr, nullptr), 0);
    PushAndPump(Pad(true, SDL_CONTROLLER_BUTTON_B));
    input.ReadDevices();
    EXPECT_EQ(input.KeyState(kKeySpace), ksPressed);
    // No event is pumped between the two reads. The key is still down in the live table, and
    // having been seen down before is what turns pressed into held.
    input.ReadDevices();
    EXPECT_EQ(input.KeyState(kKeySpace), ksHeld);
    PushAndPump(Pad(false, SDL_CONTROLLER_BUTTON_B));
    input.ReadDevices();
    EXPECT_EQ(input.KeyState(kKeySpace), ksReleased);
}

TEST_F(EventPumpTest, ScreenshotWithNothingShownSaysSoOnOneLine)
{
    // Capture spans both press and release, so the count of one newline below also shows that
    // releasing the key reports nothing more.
    testing::internal::CaptureStderr();
    PushAndPump(Key(true, SDLK_F12));
    PushAndPump(Key(false, SDLK_F12));
    const std::string err = testing::internal::GetCapturedStderr();
    // A result of 0 from rfind with start position 0 means the text begins with this prefix.
    EXPECT_EQ(err.rfind("korvald: screenshot failed", 0), 0u) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(LiveKeys().IsDown(kKeySpace));
}

// Uses no fixture, because that one selects window mode. SDL's events are started by hand so that
// there is a real queue the pump could have drained.
TEST(EventPumpHeadlessTest, NeverTouchesSdl)
{
    cdxtest::ConfigGuard config(cdx::DisplayMode::Headless);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_TRUE(cdx::PumpEvents().empty());
    // An empty result alone could also come from an event that was taken and dropped; finding it
    // still queued proves the pump did not read it.
    EXPECT_TRUE(SDL_HasEvent(SDL_QUIT)) << "the queued event is still there";
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

}  // namespace
