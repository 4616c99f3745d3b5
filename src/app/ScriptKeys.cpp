// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/ScriptKeys.h"

// Plays an input script back by frame. SetFrame applies key changes to down_, which IsDown reads,
// while TakeCloses counts close commands with a cursor of its own. Both cursors only move forward,
// so the events must be in frame order.
void ScriptKeys::SetFrame(int64_t frame)
{
    for (; nextKey_ < events_.size() && events_[nextKey_].frame <= frame; ++nextKey_) {
        const ScriptEvent& e = events_[nextKey_];
        if (e.kind == ScriptEvent::Kind::KeyDown) down_[e.key & 0xFF] = true;
        if (e.kind == ScriptEvent::Kind::KeyUp) down_[e.key & 0xFF] = false;
    }
}

bool ScriptKeys::IsDown(int code) { return code >= 0 && code < 256 && down_[code]; }

int ScriptKeys::TakeCloses(int64_t frame)
{
    int closes = 0;
    for (; nextClose_ < events_.size() && events_[nextClose_].frame <= frame; ++nextClose_) {
        if (events_[nextClose_].kind == ScriptEvent::Kind::Close) ++closes;
    }
    return closes;
}
