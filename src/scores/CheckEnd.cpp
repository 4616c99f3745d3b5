// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/CheckEnd.h"

#include "game/uMainform.h"

namespace scores {

int64_t LastKeyFrame(const InputScript& script)
{
    for (auto e = script.events.rbegin(); e != script.events.rend(); ++e) {
        if (e->kind != ScriptEvent::Kind::Close) return e->frame;
    }
    return 0;
}

bool TitleWaitsForEver(const FrameSeen& seen, int64_t lastKeyFrame)
{
    // Keys of frame N are set before frame N runs, so the poll in this frame saw every
    // key line up to this frame's number.
    return seen.stateBefore == gsTitle && seen.stateAfter == gsTitle && seen.frame >= lastKeyFrame;
}

}  // namespace scores
