// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Recording.h"

#include <algorithm>

namespace scores {

// Turns submitted text into a script ready for replay, or into a problem with one line of
// explanation. The size and NUL checks read only the raw text and run before the parser; the seed
// and length checks need the parser's result. The first check that fails decides the answer.
ParsedRecording ParseRecording(std::string_view text)
{
    ParsedRecording result;
    auto fail = [&](ParsedRecording::Problem problem, std::string message) {
        result.problem = problem;
        result.message = std::move(message);
        result.script = {};
        return result;
    };
    if (text.size() > kMaxRecordingBytes) {
        return fail(
            ParsedRecording::Problem::TooLarge,
            "the recording is longer than " + std::to_string(kMaxRecordingBytes) + " bytes");
    }
    if (std::find(text.begin(), text.end(), '\0') != text.end()) {
        return fail(ParsedRecording::Problem::ParseError, "the recording holds a NUL byte");
    }
    ParsedScript parsed = ParseInputScript(text, "recording");
    if (!parsed.error.empty()) return fail(ParsedRecording::Problem::ParseError, parsed.error);
    if (!parsed.script.seed) {
        return fail(ParsedRecording::Problem::ParseError, "the recording has no 'seed' line");
    }
    // Looking only at the last event relies on the parser keeping events in frame order. Frame
    // 180000 passes, and 180001 is refused.
    if (!parsed.script.events.empty() && parsed.script.events.back().frame > kMaxRecordingFrames) {
        return fail(ParsedRecording::Problem::TooLarge,
                    "the recording goes past frame " + std::to_string(kMaxRecordingFrames));
    }
    result.script = std::move(parsed.script);
    return result;
}

}  // namespace scores
