// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Plays a recording again by the game's own step, with nothing drawn and nothing heard,
// and says how its games ended. The step takes its numbers from the game's one random
// stream, which is process-wide, so one process plays one recording at a time; the
// server runs several worker processes for parallel checks.
//
// A run ends at the frame cap, at a close (the frame of a close line still runs; after
// ESCAPE on the title one more frame does, as in the game), or where the keys can do no
// more: past the recording's last line, on a title that polled the keys as they stay.
#include <cstdint>
#include <string>
#include <vector>

#include "app/InputScript.h"

namespace scores {

struct Verification {
    enum class Outcome {
        GameOver,     // the wanted game ended: score and frames are set
        NotFinished,  // the recording closed, its keys were spent on the title, or the
                      // frame cap came, before that game over
        StartFailed,  // the recording could not be read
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

struct GameOverSeen {
    int64_t score = 0;
    int64_t frame = 0;
};

// Every game over of the whole recording, in order, up to where a check stops.
std::vector<GameOverSeen> ListGameOvers(const InputScript& script, int64_t maxFrames);

}  // namespace scores
