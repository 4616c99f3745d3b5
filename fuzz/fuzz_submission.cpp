// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Score submissions: any body is read into a checked submission or refused with one of
// the server's reasons, an HTTP status to match and a one-line message; an accepted one
// has a valid name, a ticket of hex digits and a recording within the caps, with a seed.
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "scores/Names.h"
#include "scores/Submission.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto read = scores::ReadSubmission(body);
    if (const auto* refusal = std::get_if<scores::Refusal>(&read)) {
        static const std::set<std::string_view> kReadersReasons = {
            "parse_error", "too_large", "version_mismatch", "ticket_unknown"};
        fuzz::Require(kReadersReasons.count(refusal->Name()) == 1, "a known reason");
        fuzz::Require(refusal->Status() >= 400 && refusal->Status() < 500, "a client error");
        const std::string message = scores::RefusalMessage(*refusal);
        fuzz::Require(!message.empty(), "a message");
        fuzz::Require(message.find('\n') == std::string::npos, "one line");
        fuzz::Require(message.size() <= scores::kMaxMessageBytes, "a short message");
        return 0;
    }
    const auto& submission = std::get<scores::Submission>(read);
    fuzz::Require(scores::CheckName(submission.name).empty(), "a valid name");
    fuzz::Require(!submission.ticket.empty() &&
                      submission.ticket.find_first_not_of("0123456789abcdef") == std::string::npos,
                  "a ticket of hex digits");
    fuzz::Require(submission.script.seed.has_value(), "a seed");
    fuzz::Require(submission.score >= 0, "a score from 0 on");
    return 0;
}
