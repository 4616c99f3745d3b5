// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Input scripts: the keys of a game, frame by frame, as text.
//
//   seed 12345          # optional
//   version s1-0123abcd # optional: the simulation the keys were recorded against
//   10 space down       # from frame 10 on SPACE is physically down
//   11 space up
//   900 close           # the system's close command, in frame 900's message step
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct ScriptEvent {
    enum class Kind { KeyDown, KeyUp, Close };
    int64_t frame = 0;
    Kind kind = Kind::KeyDown;
    int key = 0;  // 32 SPACE, 27 ESCAPE; unused for Close
};

struct InputScript {
    std::optional<uint32_t> seed;
    std::optional<std::string> version;
    std::vector<ScriptEvent> events;  // frames non-decreasing
};

struct ParsedScript {
    InputScript script;
    std::string error;  // "NAME:LINE: problem" or empty
};

// `name` is used in messages only.
ParsedScript ParseInputScript(std::string_view text, const std::string& name);
// Reads and parses a file; a file that cannot be read is an error naming it.
ParsedScript LoadInputScript(const std::string& path);

// Empty when the script plays into this build's simulation (or says nothing of it);
// else one line naming the script, its version and ours.
std::string CheckScriptVersion(const InputScript& script, const std::string& name);

// The key names scripts use, and back.
std::optional<int> KeyCodeFromName(std::string_view name);
const char* KeyNameFromCode(int code);
