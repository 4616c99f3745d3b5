// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The program entry's work: reads the command line, sets up the kit and the sound for
// a window or a headless run, creates the main window and runs it.
#include <cstdint>
#include <functional>

#include "net/ScoreServer.h"

// What a host around the game (the browser page) wants to hear of a run, and what the
// program's entry gives it.
struct RunHooks {
    // A game has just ended with `score`: its last frame has been drawn.
    std::function<void(int32_t score)> gameOver;
    // The title has come up (true) or given way to a game (false).
    std::function<void(bool onTitle)> title;
    // The HTTP client of a score server (--score-server); empty where there is none.
    net::ScoreServerFactory scoreServer;
};

int KorvaldMain(int argc, char** argv, const RunHooks& hooks = {});

// The simulation version: what `--version` shows on its second line.
const char* KorvaldSimulationVersion();
