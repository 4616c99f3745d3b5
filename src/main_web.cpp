// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Korvald in a browser page: the page passes its choices as a command line and hears
// when a game ends and when the program does.
#include <emscripten.h>
#include <sys/stat.h>

#include <string>

#include "app/Runner.h"
#include "cdx/Platform.h"
#include "cdx/web/WebBridge.h"
#include "vcl/Forms.h"

// Saves the high score as a close would (the page calls it when it is hidden or left).
extern "C" EMSCRIPTEN_KEEPALIVE void korvald_web_save()
{
    if (Application == nullptr || Application->MainForm() == nullptr) return;
    bool canClose = true;
    Application->MainForm()->FormCloseQuery(canClose);
}

// The player's sound keys, as on the desktop: 0 music on or off, 1 effects on or off.
// Returns the note the desktop would show ("Music off"), empty before the game runs.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvald_web_player_command(int which)
{
    static std::string note;
    const auto& onCommand = cdx::Config().onPlayerCommand;
    if (!onCommand) return "";
    note =
        onCommand(which == 0 ? cdx::PlayerCommand::ToggleMusic : cdx::PlayerCommand::ToggleEffects);
    korvald_web_save();
    return note.c_str();
}

// The simulation version this build plays by; a score server lists only games of its own.
extern "C" EMSCRIPTEN_KEEPALIVE const char* korvald_web_simulation_version()
{
    return KorvaldSimulationVersion();
}

int main(int argc, char** argv)
{
    // The page's file system starts with a umask that leaves new files unreadable (the
    // high score would be written and never read back); use the usual one.
    ::umask(022);
    RunHooks hooks;
    hooks.gameOver = [](int32_t score) {
        korvald_web_save();
        korvald_web_game_over(score);
    };
    hooks.title = [](bool onTitle) { korvald_web_title(onTitle ? 1 : 0); };
    const int code = KorvaldMain(argc, argv, hooks);
    korvald_web_finished(code);
    return code;
}
