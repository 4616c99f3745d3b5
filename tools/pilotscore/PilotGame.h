// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// One autopiloted game, headless, in this process: from the start of the program to the
// first game over or a frame cap.
#include <cstdint>
#include <filesystem>

#include "app/Autopilot.h"

struct PilotGameResult {
    uint32_t seed = 0;
    int32_t score = 0;
    int64_t frames = 0;     // frames run, from the program's first frame
    bool gameOver = false;  // false: the frame cap came first
    bool failed = false;    // the game could not start (art missing or broken)
};

// Runs in `workDir`, which must hold (a link to) the art/ folder.
PilotGameResult PlayPilotGame(uint32_t seed, int64_t frameCap, const PilotTuning& tuning,
                              const std::filesystem::path& workDir);
