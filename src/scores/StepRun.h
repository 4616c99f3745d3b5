// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The game's frame loop without its window: a recording's keys played into the step
// alone, from the state the game starts in, with nothing drawn and nothing heard.
#include <cstdint>

#include "app/InputScript.h"
#include "app/ScriptKeys.h"
#include "game/step/PlayState.h"

namespace scores {

// Sees each frame: before it runs, and its play state after.
class StepWatch {
public:
    virtual ~StepWatch() = default;
    virtual void BeforeFrame() = 0;
    virtual void AfterFrame(const TPlayState& play) = 0;
    // True once the watch wants no further frame.
    virtual bool Stopped() const = 0;
};

// Plays `keys` (the script's) from the script's seed until the watch stops or a close
// ends the run: the frame of a close line still runs, and after ESCAPE on the title one
// more frame does, as in the game. The frame's number is the keys' frame.
void StepRecording(const InputScript& script, ScriptKeys& keys, StepWatch& watch);

}  // namespace scores
