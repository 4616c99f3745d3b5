// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Reasons.h"

#include <nlohmann/json.hpp>

namespace scores {

std::string RefusalMessage(const Refusal& refusal)
{
    std::string message(refusal.message.empty() ? refusal.reason->words : refusal.message);
    for (char& c : message) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (message.size() <= kMaxMessageBytes) return message;
    // Cut before a continuation byte's run, so that a character is never split.
    size_t end = kMaxMessageBytes - 3;
    while (end > 0 && (static_cast<unsigned char>(message[end]) & 0xC0) == 0x80) --end;
    message.resize(end);
    return message + "...";
}

std::string RefusalJson(const Refusal& refusal)
{
    const nlohmann::json body = {{"error", std::string(refusal.reason->name)},
                                 {"message", RefusalMessage(refusal)}};
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace scores
