// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Preferences.h"

#include <algorithm>
#include <vector>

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

namespace {

// Every setting as the file keeps it; a size not chosen yet stays out of the file.
std::vector<ini::Entry> Entries(const Preferences& p)
{
    std::vector<ini::Entry> entries = {{kFullScreen.name, p.display.fullscreen ? 1 : 0}};
    if (p.display.windowWidth != 0 && p.display.windowHeight != 0) {
        entries.push_back({kWindowWidth.name, p.display.windowWidth});
        entries.push_back({kWindowHeight.name, p.display.windowHeight});
    }
    entries.push_back({kScaling.name, static_cast<int>(p.display.scaling)});
    entries.push_back({kMusic.name, p.sound.music ? 1 : 0});
    entries.push_back({kMusicVolume.name, p.sound.musicVolume});
    entries.push_back({kEffects.name, p.sound.effects ? 1 : 0});
    entries.push_back({kEffectsVolume.name, p.sound.effectsVolume});
    return entries;
}

}  // namespace

std::string SavePreferences(const std::string& path, const Preferences& p)
{
    return TIniFile(path).WriteIntegers(kSection, Entries(p));
}

std::string SavePreferenceChanges(const std::string& path, const Preferences& loaded,
                                  const Preferences& kept)
{
    const std::vector<ini::Entry> before = Entries(loaded);
    const bool sizeChanged = kept.display.windowWidth != loaded.display.windowWidth ||
                             kept.display.windowHeight != loaded.display.windowHeight;
    std::vector<ini::Entry> changed;  // and the unchanged, to fill in
    for (const ini::Entry& entry : Entries(kept)) {
        // The window's size is one choice: both sides go together.
        const bool isSize = entry.key == kWindowWidth.name || entry.key == kWindowHeight.name;
        const auto old = std::find_if(before.begin(), before.end(),
                                      [&](const ini::Entry& b) { return b.key == entry.key; });
        const bool differs =
            isSize ? sizeChanged : old == before.end() || old->value != entry.value;
        // What this run did not change is written only where the file has no line for
        // it yet: the file holds every setting, and no other game's change is undone.
        changed.push_back({entry.key, entry.value, !differs});
    }
    if (std::none_of(changed.begin(), changed.end(),
                     [](const ini::Entry& e) { return !e.onlyIfMissing; })) {
        return "";
    }
    return TIniFile(path).WriteIntegers(kSection, changed);
}
