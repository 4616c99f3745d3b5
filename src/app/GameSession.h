// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// One run of the game in this process, brought up and torn down in the one order every
// runner needs: the platform's configuration, the sound output, the application object
// and the main form; then back: the main form, the sound, the display, the
// configuration. The program, the tools, the tests and the benchmarks all start the
// game through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "cdx/Platform.h"
#include "sound/SoundSystem.h"
#include "vcl/Forms.h"

class FrameObserver;
class TForm1;

struct SessionSetup {
    SessionSetup() { platform.mode = cdx::DisplayMode::Headless; }

    // Where pictures go (headless unless set), where keys and scripted events come from.
    cdx::PlatformConfig platform;
    sound::Output sound = sound::Output::Silent;
    std::string audioOut;  // the WAV file of Output::Offline
    uint32_t seed = 0;
    // Sees the frame loop; ObservedRun::Attach sets it with the two below.
    FrameObserver* observer = nullptr;
    // A close request the message step handled, before the form closes.
    std::function<void()> onCloseMessage;

    // What is heard; left as the last session left it when unset.
    std::optional<sound::PlayerLevels> levels;
    // The platform's notes for the player ("Music off") drawn in the game's small font.
    bool playerNotes = false;
    // SIGTERM, SIGINT and SIGHUP close the game as its close box does.
    bool catchStopSignals = false;
};

class GameSession {
public:
    // Builds the main form; a start-up that fails has reported why, and Started() is false.
    explicit GameSession(SessionSetup setup);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool Started() const { return application_.ExitCode == 0; }
    TForm1& Form() { return *form_; }
    TApplication& App() { return application_; }
    int ExitCode() const { return application_.ExitCode; }

    // Activates the main form: the banner, then the frame loop until the game closes or
    // is stopped.
    void Run() { application_.Run(); }

private:
    TApplication application_;
    std::unique_ptr<TForm1> form_;
};
