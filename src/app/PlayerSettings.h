// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The player's settings around one run in a window: read at the start, put into effect
// with the command line's say over them (--window, --fullscreen, --no-music, --no-sfx
// hold for this run only), changed by the settings keys, and written back at the end
// when the player changed any. Headless runs neither read nor write them. Every run
// removes at its start the temporary files killed saves of them, or of screenshots, left.
#include "app/Options.h"
#include "app/Preferences.h"

class PlayerSettings {
public:
    explicit PlayerSettings(const Options& options);

    cdx::DisplayMode Mode() const { return mode_; }
    // What the window starts with.
    cdx::DisplayChoices Display() const;
    // What is heard this run.
    const sound::PlayerLevels& Levels() const { return levels_; }
    // ScoreServer= and PlayerName= as the file has them ("" headless).
    const std::string& ScoreServer() const { return loaded_.scoreServer; }
    const std::string& PlayerName() const { return loaded_.playerName; }

    // A settings key: changes what is heard now and what is kept; returns the note.
    std::string Command(cdx::PlayerCommand command);

    // Takes the window's final state and writes the settings if the player changed any;
    // `modeSwitched`: the player switched between full screen and window during the run
    // (even back again). False when the save failed (said in one line).
    bool Save(const cdx::DisplayChoices& finalDisplay, bool modeSwitched);

private:
    bool headless_;
    cdx::DisplayMode mode_;
    Preferences loaded_;
    Preferences kept_;
    sound::PlayerLevels levels_;
};
