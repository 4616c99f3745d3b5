// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Keys and close commands played from an input script, frame by frame.
#include <vector>

#include "app/InputScript.h"
#include "cdx/Platform.h"

class ScriptKeys : public cdx::KeySource {
public:
    explicit ScriptKeys(std::vector<ScriptEvent> events) : events_(std::move(events)) {}

    // Applies every key change up to and including `frame`.
    void SetFrame(int64_t frame);
    bool IsDown(int code) override;
    // Close commands up to and including `frame` not handed out before.
    int TakeCloses(int64_t frame);
    // The frame of the last event, 0 when there is none.
    int64_t LastFrame() const { return events_.empty() ? 0 : events_.back().frame; }

private:
    std::vector<ScriptEvent> events_;
    size_t nextKey_ = 0;
    size_t nextClose_ = 0;
    bool down_[256] = {};
};
