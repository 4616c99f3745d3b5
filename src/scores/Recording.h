// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A submitted recording: the input-script text the game's --record writes, seed line
// included. Checked against the caps before anything is played.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/InputScript.h"

namespace scores {

// The longest game we accept: one hour of play at 50 frames a second, and the text of
// its recording.
inline constexpr int64_t kMaxRecordingFrames = 180'000;
inline constexpr size_t kMaxRecordingBytes = 1u << 20;

struct ParsedRecording {
    enum class Problem { None, TooLarge, ParseError };
    Problem problem = Problem::None;
    std::string message;  // one line for a person
    InputScript script;   // with a seed when problem is None
};

ParsedRecording ParseRecording(std::string_view text);

}  // namespace scores
