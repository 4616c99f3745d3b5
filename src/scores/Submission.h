// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A submission's body read and checked as far as it can be without the database or the
// game: the fields and their types, the simulation version, the name, the recording's
// text and caps, and the player's signature over what it claims.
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
    std::string key;       // the player's public key, base64url as sent
    std::string skeleton;  // the name's: names a reader could take for one another share it
    InputScript script;    // the recording parsed, with its seed
};

std::variant<Submission, Refusal> ReadSubmission(std::string_view body);

// What POST /api/tickets asks for.
struct TicketAsked {
    std::string key;  // base64url of the player's public key
    bool daily = false;
};

std::variant<TicketAsked, Refusal> ReadTicketRequest(std::string_view body);

}  // namespace scores
