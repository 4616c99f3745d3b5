// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Submission.h"

#include <nlohmann/json.hpp>

#include "game/SimulationVersion.h"
#include "scores/Names.h"

namespace scores {

std::variant<Submission, Refusal> ReadSubmission(std::string_view body)
{
    using nlohmann::json;
    const json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return Refuse(ReasonNamed("parse_error"), "the body is not a JSON object");
    }
    for (const char* field : {"ticket", "name", "version", "recording"}) {
        if (!j.contains(field) || !j[field].is_string()) {
            return Refuse(ReasonNamed("parse_error"),
                          std::string("'") + field + "' must be a string");
        }
    }
    if (!j.contains("score") || !j["score"].is_number_integer() ||
        (j["score"].is_number_unsigned()
             ? j["score"].get<uint64_t>() > INT32_MAX
             : (j["score"].get<int64_t>() < 0 || j["score"].get<int64_t>() > INT32_MAX))) {
        return Refuse(ReasonNamed("parse_error"),
                      "'score' must be a whole number from 0 to 2147483647");
    }
    if (j["version"].get_ref<const std::string&>() != kSimulationVersion) {
        return Refuse(ReasonNamed("version_mismatch"),
                      std::string("this server plays games of version ") + kSimulationVersion);
    }
    Submission s;
    s.ticket = j["ticket"].get<std::string>();
    s.name = j["name"].get<std::string>();
    s.score = j["score"].get<int64_t>();
    s.recording = j["recording"].get<std::string>();
    if (std::string problem = CheckName(s.name); !problem.empty()) {
        return Refuse(ReasonNamed("parse_error"), std::move(problem));
    }
    ParsedRecording parsed = ParseRecording(s.recording);
    if (parsed.problem == ParsedRecording::Problem::TooLarge) {
        return Refuse(ReasonNamed("too_large"), std::move(parsed.message));
    }
    if (parsed.problem == ParsedRecording::Problem::ParseError) {
        return Refuse(ReasonNamed("parse_error"), std::move(parsed.message));
    }
    // The recording's own word on what it plays into must be the submission's.
    if (parsed.script.version && *parsed.script.version != kSimulationVersion) {
        return Refuse(ReasonNamed("version_mismatch"),
                      "the recording is of version " + *parsed.script.version +
                          ", the submission says " + kSimulationVersion);
    }
    // Tickets are ours: lower-case hex. Anything else (a NUL byte that a database's text
    // would cut short, say) is no ticket of ours.
    if (s.ticket.empty() || s.ticket.size() > 64 ||
        s.ticket.find_first_not_of("0123456789abcdef") != std::string::npos) {
        return Refuse(ReasonNamed("ticket_unknown"), "no such ticket");
    }
    s.script = std::move(parsed.script);
    return s;
}

}  // namespace scores
