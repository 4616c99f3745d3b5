// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/CueLog.h"

#include <iterator>

namespace sound {

void CueLog::Add(Cue cue)
{
    // Without this, a capacity of 0 would count as full and pop from an empty deque.
    if (capacity_ == 0) return;
    if (cues_.size() == capacity_) cues_.pop_front();
    cues_.push_back(std::move(cue));
}

std::vector<Cue> CueLog::Take()
{
    std::vector<Cue> taken(std::make_move_iterator(cues_.begin()),
                           std::make_move_iterator(cues_.end()));
    // Moving leaves emptied cues behind in the deque, so they are removed here.
    cues_.clear();
    return taken;
}

}  // namespace sound
