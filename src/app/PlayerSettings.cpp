// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/PlayerSettings.h"

#include <cstdio>

#include "cdx/Screenshot.h"
#include "io/ReplaceFile.h"
#include "vcl/IniFile.h"

PlayerSettings::PlayerSettings(const Options& options) : headless_(options.headless)
{
    // What saves of an earlier game, killed before they finished, left beside the
    // settings and the screenshots (as the high score's are at every start).
    TIniFile(kPreferencesFile).RemoveStaleTemporaries();
    cdx::RemoveStaleScreenshotTemporaries("");
    io::RemoveStaleTemporaries(
        ".", [](const std::string& name) { return "./" + name == kPlayerKeyFile; });
    if (!headless_) loaded_ = LoadPreferences(kPreferencesFile);
    kept_ = loaded_;
    mode_ = options.headless             ? cdx::DisplayMode::Headless
            : options.window             ? cdx::DisplayMode::Window
            : options.fullscreen         ? cdx::DisplayMode::Fullscreen
            : loaded_.display.fullscreen ? cdx::DisplayMode::Fullscreen
                                         : cdx::DisplayMode::Window;
    levels_ = loaded_.sound;
    if (options.noMusic) levels_.music = false;
    if (options.noEffects) levels_.effects = false;
}

cdx::DisplayChoices PlayerSettings::Display() const
{
    cdx::DisplayChoices display = loaded_.display;
    display.fullscreen = mode_ == cdx::DisplayMode::Fullscreen;
    return display;
}

std::string PlayerSettings::Command(cdx::PlayerCommand command)
{
    std::string note;
    switch (command) {
        case cdx::PlayerCommand::ToggleMusic:
            levels_.music = !levels_.music;
            kept_.sound.music = levels_.music;
            note = levels_.music ? "Music on" : "Music off";
            break;
        case cdx::PlayerCommand::ToggleEffects:
            levels_.effects = !levels_.effects;
            kept_.sound.effects = levels_.effects;
            note = levels_.effects ? "Sound effects on" : "Sound effects off";
            break;
    }
    sound::SetPlayerLevels(levels_);
    return note;
}

bool PlayerSettings::Save(const cdx::DisplayChoices& finalDisplay, bool modeSwitched)
{
    if (headless_) return true;
    // Full screen or window is kept as the game closes in it when the player switched
    // during the run; a run started with --window or --fullscreen changes nothing by itself.
    const bool fullscreen = kept_.display.fullscreen;
    kept_.display = finalDisplay;
    kept_.display.fullscreen = modeSwitched ? finalDisplay.fullscreen : fullscreen;
    if (kept_ == loaded_) return true;
    if (const std::string error = SavePreferenceChanges(kPreferencesFile, loaded_, kept_);
        !error.empty()) {
        std::fprintf(stderr, "korvald: %s\n", error.c_str());
        return false;
    }
    return true;
}
