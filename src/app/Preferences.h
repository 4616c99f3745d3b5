// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The player's settings kept between runs in a small file of their own beside the
// high-score file, so that saving them never touches the high score: full screen or
// window, the window's size, the scaling, music and effects on or off and their volumes;
// and, read only, the score server and the name scores are sent with.
#include <string>

#include "cdx/Platform.h"
#include "sound/SoundSystem.h"

inline constexpr const char* kPreferencesFile = "./KorvaldPrefs.ini";
// The player's key, beside the settings: made the first time a game is sent.
inline constexpr const char* kPlayerKeyFile = "./KorvaldPlayer.key";

struct Preferences {
    cdx::DisplayChoices display;
    sound::PlayerLevels sound;
    // Read, never written: the player writes them in. "" when not set.
    std::string scoreServer;  // ScoreServer=, the score server's URL
    std::string playerName;   // PlayerName=, the name scores are sent with

    bool operator==(const Preferences&) const = default;
};

// The file's settings. A missing or unreadable file, a missing section, and any key that
// is missing or out of range read as the defaults, key by key; other sections and keys
// are not looked at.
Preferences LoadPreferences(const std::string& path);

// Writes every setting, keeping whatever else the file holds, in one locked save: all
// of them or none. "" or a one-line reason.
std::string SavePreferences(const std::string& path, const Preferences& preferences);

// Writes the settings `kept` changed from `loaded` (what this run read at its start)
// over what the file holds at the moment of the save, in one locked save: a setting
// another game changed meanwhile keeps its change unless this run changed it too. The
// settings this run did not change are added only where the file has none. Nothing is
// written when nothing changed. "" or a one-line reason.
std::string SavePreferenceChanges(const std::string& path, const Preferences& loaded,
                                  const Preferences& kept);
