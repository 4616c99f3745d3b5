// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the command line chose for the kit: where pictures go, where keys come from,
// which clock paces frames. Set once by the program entry before the main form exists.
// The platform's face, the same in every build: the configuration, virtual time and the
// message step's merging of scripted events are written once (Platform.cpp); the clock,
// the waits and the window's or page's events come from the backend (PlatformBackend.h).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDXSurface;

namespace cdx {

enum class DisplayMode { Fullscreen, Window, Headless };

// Physical key state, asked once per key per poll.
class KeySource {
public:
    virtual ~KeySource() = default;
    virtual bool IsDown(int code) = 0;
};

// Window events the message step hands on.
enum class PlatformEvent { CloseRequested };

// How the picture fills a window or screen larger than itself: whole-number steps with
// black borders (sharp), stretched to fill with smoothing (smooth), or whichever of the
// two suits the output's size (auto).
enum class Scaling { Auto, Sharp, Smooth };

// Keys for the player's own settings, which the game never sees.
enum class PlayerCommand { ToggleMusic, ToggleEffects };

// What the player chose for the window, kept between runs by the runner.
struct DisplayChoices {
    bool fullscreen = true;
    int windowWidth = 0;  // the window's size in desktop points; 0 x 0: not chosen yet
    int windowHeight = 0;
    Scaling scaling = Scaling::Auto;

    bool operator==(const DisplayChoices&) const = default;
};

struct PlatformConfig {
    DisplayMode mode = DisplayMode::Fullscreen;
    // Keys for CDXInput. When null, the live keyboard (and mapped devices) of the window.
    std::shared_ptr<KeySource> keys;
    // Events from a script (the system's close command at a given frame), asked once
    // per message step in every mode.
    std::function<std::vector<PlatformEvent>()> scriptedEvents;
    // Where F12 screenshots go (a folder); the working directory when empty.
    std::string screenshotDir;
    // The window's size and scaling to start with (the mode above says whether full
    // screen); see DisplayChoices.
    DisplayChoices display;
    // Runs a player command; returns the note to show for it ("Music off").
    std::function<std::string(PlayerCommand)> onPlayerCommand;
    // Draws a short note for the player over a copy of the picture on its way to the
    // screen; never into the game's own picture, so screenshots and traces miss it.
    std::function<void(CDXSurface& picture, std::string_view note)> drawNote;
    // What the window system's libraries say of themselves goes to standard error too,
    // each line marked as theirs (--verbose); kept back otherwise.
    bool libraryMessages = false;
};

PlatformConfig& Config();
bool Headless();

// One frame of the message step: headless, each step moves virtual time on by this much.
inline constexpr int64_t kFrameMicros = 20000;

// Microseconds on the platform clock: the backend's clock, or virtual time when headless.
int64_t NowMicros();
// Headless only: moves virtual time on.
void AdvanceVirtualTime(int64_t micros);
// Waits on the real clock without spinning a core. Headless runs on virtual time, which
// only the message step moves on, so there the waits return at once.
void WaitMicros(int64_t micros);
void SleepMs(int ms);

// Message step: handles pending window events (keys, mouse, gamepad, resize, the
// full-screen toggle, F12 screenshots) and returns the ones the application acts on,
// followed by the scripted ones and a stop signal's close request. When headless, moves
// virtual time on by one frame and returns only the scripted events (and the stop).
std::vector<PlatformEvent> PumpEvents();

// The live key table the window's events keep up to date (SPACE and ESCAPE, plus the
// devices mapped onto them).
KeySource& LiveKeys();

// Saves a surface as PNG. Empty string on success, else a one-line reason. Given
// `taken`, the file is only ever made new: when something already has the name, nothing
// is written and `*taken` is set.
std::string SavePng(const CDXSurface& surface, const std::string& path, bool* taken = nullptr);

// Closes the display and what the backend opened for it, if open.
void ShutdownDisplay();

}  // namespace cdx
