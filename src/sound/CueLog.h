// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The record of every sound call, oldest first, capped so that a program that never
// takes the cues does not grow without end.
#include <cstddef>
#include <deque>
#include <vector>

#include "sound/SoundSystem.h"

namespace sound {

class CueLog {
public:
    static constexpr std::size_t kDefaultCapacity = 100'000;

    explicit CueLog(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // Appends, dropping the oldest cue when full.
    void Add(Cue cue);
    // Every cue since the last Take, oldest first; the log is left empty.
    std::vector<Cue> Take();
    void Clear() { cues_.clear(); }

private:
    std::size_t capacity_;
    std::deque<Cue> cues_;
};

}  // namespace sound
