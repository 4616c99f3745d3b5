// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Submission.h"

#include <nlohmann/json.hpp>

#include "game/SimulationVersion.h"
#include "net/PlayerSignature.h"
#include "scores/NameSkeleton.h"
#include "scores/Names.h"

namespace scores {
namespace {

using nlohmann::json;

// Both ReadTicketRequest and ReadSubmission take the key through here, so they accept the same
// spelling. An absent key, one that is not a string and one that does not decode all come back as
// nullopt, which leaves the caller one refusal for the three.
std::optional<net::PlayerPublicKey> KeyField(const json& j)
{
    if (!j.contains("key") || !j["key"].is_string()) return std::nullopt;
    return net::FromBase64Url<32>(j["key"].get_ref<const std::string&>());
}

}  // namespace

std::variant<TicketAsked, Refusal> ReadTicketRequest(std::string_view body)
{
    // With the last argument false, malformed text gives a discarded value instead of an
    // exception. The object test is separate because a body such as [1] or 7 is valid JSON too.
    const json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return Refuse(ReasonNamed("parse_error"), "the body is not a JSON object");
    }
    // Only whether the key decodes matters here: the bytes are dropped and the text as sent goes
    // into the answer.
    if (!KeyField(j)) {
        return Refuse(ReasonNamed("parse_error"),
                      "'key' must be the player's public key: 32 bytes in unpadded base64url");
    }
    TicketAsked asked{j["key"].get<std::string>()};
    // A missing 'daily' leaves the default of false, but one sent as null is present without being
    // a boolean, and is refused.
    if (j.contains("daily")) {
        if (!j["daily"].is_boolean()) {
            return Refuse(ReasonNamed("parse_error"), "'daily' must be true or false");
        }
        asked.daily = j["daily"].get<bool>();
    }
    return asked;
}

// Each check returns at once, so the sender hears only of the first thing wrong. The order also
// carries the code: the typed reads further down rely on the type checks at the top.
std::variant<Submission, Refusal> ReadSubmission(std::string_view body)
{
    const json j = json::parse(body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        return Refuse(ReasonNamed("parse_error"), "the body is not a JSON object");
    }
    // The contains test has to come first: j is const, and indexing a const object by a key it
    // lacks is undefined.
    for (const char* field : {"ticket", "name", "version", "recording"}) {
        if (!j.contains(field) || !j[field].is_string()) {
            return Refuse(ReasonNamed("parse_error"),
                          std::string("'") + field + "' must be a string");
        }
    }
    // The parser keeps non-negative integers as unsigned, so they are compared as uint64_t. Read
    // as int64_t, 18446744073709551615 would turn into -1. A score written 5.0 is a float and is
    // refused.
    if (!j.contains("score") || !j["score"].is_number_integer() ||
        (j["score"].is_number_unsigned()
             ? j["score"].get<uint64_t>() > INT32_MAX
             : (j["score"].get<int64_t>() < 0 || j["score"].get<int64_t>() > INT32_MAX))) {
        return Refuse(ReasonNamed("parse_error"),
                      "'score' must be a whole number from 0 to 2147483647");
    }
    // Asked before the key and signature, so a game of another version hears about its version
    // first.
    if (j["version"].get_ref<const std::string&>() != kSimulationVersion) {
        return Refuse(ReasonNamed("version_mismatch"),
                      std::string("this server plays games of version ") + kSimulationVersion);
    }
    const std::optional<net::PlayerPublicKey> key = KeyField(j);
    if (!key) {
        return Refuse(ReasonNamed("parse_error"),
                      "'key' must be the player's public key: 32 bytes in unpadded base64url");
    }
    // Missing, of another type or of another length: each ends as nullopt and gets the same
    // message.
    const std::optional<net::PlayerSignatureBytes> signature =
        j.contains("signature") && j["signature"].is_string()
            ? net::FromBase64Url<64>(j["signature"].get_ref<const std::string&>())
            : std::nullopt;
    if (!signature) {
        return Refuse(ReasonNamed("parse_error"),
                      "'signature' must be 64 bytes in unpadded base64url");
    }
    Submission s;
    s.key = j["key"].get<std::string>();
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
    // Last of what the body alone tells, and before anything is played.
    const net::SignedClaims claims{s.ticket, s.name, s.score, kSimulationVersion,
                                   net::Sha256Hex(s.recording)};
    // The signed message is rebuilt from the fields read above, with the recording standing in it
    // as its SHA-256, so a change to any of them after signing fails here.
    if (!net::SignatureHolds(*key, *signature, net::SignedMessage(claims))) {
        return Refuse(ReasonNamed("bad_signature"));
    }
    std::optional<std::string> skeleton = NameSkeleton(s.name);
    if (!skeleton) return Refuse(ReasonNamed("parse_error"), "the name cannot be read as Unicode");
    s.skeleton = std::move(*skeleton);
    // Moved only now, since the version check above still reads parsed.script.
    s.script = std::move(parsed.script);
    return s;
}

}  // namespace scores
