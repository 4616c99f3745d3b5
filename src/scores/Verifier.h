// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Plays a recording again with the game's own code, headless and silent, and says how
// its games ended. The game keeps process-wide state (the application object, the
// platform's configuration, the random generator), so one process plays one recording
// at a time; the server runs several worker processes for parallel checks.
//
// The working directory must hold the game's art/ (the game reads ./art) and is where
// the game keeps its ./Korvald.ini (the best score, which the picture shows but play
// never reads).
#include <cstdint>
#include <string>

#include "app/InputScript.h"

namespace scores {

struct Verification {
    enum class Outcome {
        GameOver,     // the wanted game ended: score and frames are set
        NotFinished,  // the recording closed, its keys were spent on the title, or the
                      // frame cap came, before that game over
        StartFailed,  // the game could not start (no art?)
    };
    Outcome outcome = Outcome::NotFinished;
    int64_t score = 0;
    int64_t frames = 0;  // frames played up to the wanted game over (or until it stopped)
    int gameOvers = 0;   // game overs the run reached, the wanted one included
};

// Plays `script` from its seed until game over number `game` (0 = the first game of the
// run) or until frame `maxFrames`. Keys stay as last set after the script's last line; a
// close line ends the run, and so does the title once it has polled the last keys (no
// game can start again), so a check costs what the recording's keys can play.
Verification Verify(const InputScript& script, int game, int64_t maxFrames);

}  // namespace scores
