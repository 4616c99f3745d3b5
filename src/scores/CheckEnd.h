// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// When a check can stop before its frame cap. Keys stay as the recording last set them,
// so play goes on until the satellite is wrecked and the game-over screen gives way to
// the title by itself; the title starts a game only on SPACE released, a change of key
// between two of its polls. Once it has polled the recording's last keys, no poll after
// sees a change: the title waits for ever (or closes, on ESCAPE), and no game over can
// come any more.
#include <cstdint>

#include "app/InputScript.h"

namespace scores {

// The frame of the recording's last key line, 0 when it has none. Close lines change no
// key: a close only ends the run sooner.
int64_t LastKeyFrame(const InputScript& script);

// One frame as the check's watcher saw it.
struct FrameSeen {
    int64_t frame = 0;
    int32_t stateBefore = 0;  // the game's state as the frame began
    int32_t stateAfter = 0;   // and as it ended
};

// True when nothing more can happen after this frame: the title ran in it (on the title
// before and after, so its routine polled the keys and did not leave) and the keys it
// polled were already the recording's last. A frame that only entered the title polled
// nothing, and the title's first poll compares with the game-over screen's last.
bool TitleWaitsForEver(const FrameSeen& seen, int64_t lastKeyFrame);

}  // namespace scores
