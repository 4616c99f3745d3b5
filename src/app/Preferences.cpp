// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Preferences.h"

#include "vcl/IniFile.h"

namespace {

constexpr const char* kSection = "Player";
// Larger than any screen today; anything beyond is junk, not a size.
constexpr int kMaxWindowSide = 16384;

struct Key {
    const char* name;
    int low;
    int high;
};

constexpr Key kFullScreen{"FullScreen", 0, 1};
constexpr Key kWindowWidth{"WindowWidth", 1, kMaxWindowSide};
constexpr Key kWindowHeight{"WindowHeight", 1, kMaxWindowSide};
constexpr Key kScaling{"Scaling", 0, 2};  // 0 automatic, 1 sharp, 2 smooth
constexpr Key kMusic{"Music", 0, 1};
constexpr Key kMusicVolume{"MusicVolume", 0, 100};
constexpr Key kEffects{"Effects", 0, 1};
constexpr Key kEffectsVolume{"EffectsVolume", 0, 100};

// The key's value when it is in range, else `fallback`.
int Read(const TIniFile& file, const Key& key, int fallback)
{
    // Two different fallbacks tell a missing key from one that holds the other.
    const int value = file.ReadInteger(kSection, key.name, key.low - 1);
    if (value < key.low || value > key.high) return fallback;
    return value;
}

}  // namespace

Preferences LoadPreferences(const std::string& path)
{
    const TIniFile file(path);
    Preferences p;
    p.display.fullscreen = Read(file, kFullScreen, p.display.fullscreen ? 1 : 0) == 1;
    const int width = Read(file, kWindowWidth, 0);
    const int height = Read(file, kWindowHeight, 0);
    if (width != 0 && height != 0) {
        p.display.windowWidth = width;
        p.display.windowHeight = height;
    }
    p.display.scaling = static_cast<cdx::Scaling>(Read(file, kScaling, 0));
    p.sound.music = Read(file, kMusic, 1) == 1;
    p.sound.musicVolume = Read(file, kMusicVolume, p.sound.musicVolume);
    p.sound.effects = Read(file, kEffects, 1) == 1;
    p.sound.effectsVolume = Read(file, kEffectsVolume, p.sound.effectsVolume);
    p.scoreServer = file.ReadString(kSection, "ScoreServer", "");
    p.playerName = file.ReadString(kSection, "PlayerName", "");
    return p;
}

std::string SavePreferences(const std::string& path, const Preferences& p)
{
    const TIniFile file(path);
    const std::pair<const Key&, int> values[] = {
        {kFullScreen, p.display.fullscreen ? 1 : 0},
        {kWindowWidth, p.display.windowWidth},
        {kWindowHeight, p.display.windowHeight},
        {kScaling, static_cast<int>(p.display.scaling)},
        {kMusic, p.sound.music ? 1 : 0},
        {kMusicVolume, p.sound.musicVolume},
        {kEffects, p.sound.effects ? 1 : 0},
        {kEffectsVolume, p.sound.effectsVolume},
    };
    for (const auto& [key, value] : values) {
        // A size not chosen yet stays out of the file.
        if ((&key == &kWindowWidth || &key == &kWindowHeight) && value == 0) continue;
        if (std::string error = file.WriteInteger(kSection, key.name, value); !error.empty()) {
            return error;
        }
    }
    return "";
}
