// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A submission's body read and checked as far as it can be without the database or the
// game: the fields and their types, the simulation version, the name and the recording's
// text and caps.
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "scores/Reasons.h"
#include "scores/Recording.h"

namespace scores {

struct Submission {
    std::string ticket;
    std::string name;
    int64_t score = 0;
    std::string recording;
    InputScript script;  // the recording parsed, with its seed
};

std::variant<Submission, Refusal> ReadSubmission(std::string_view body);

}  // namespace scores
