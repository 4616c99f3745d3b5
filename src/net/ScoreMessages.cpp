// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "net/ScoreMessages.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

namespace net {
namespace {

using Json = nlohmann::json;

// The answer as a JSON object, or null when it is none.
Json ReadObject(std::string_view body)
{
    // The false turns exceptions off: a body that does not parse gives a discarded value, which is
    // no object and so becomes null like an array or a bare number.
    Json json = Json::parse(body.begin(), body.end(), nullptr, false);
    return json.is_object() ? json : Json();
}

// A ticket id goes back to the server as it came: a short run of visible ASCII.
bool IsTicketId(const Json& id)
{
    if (!id.is_string()) return false;
    const auto& text = id.get_ref<const std::string&>();
    // Bytes from 0x80 up fail whether char is signed (negative, below 0x20) or unsigned (above
    // 0x7F). With newlines refused too, the id stays a single line in SignedMessage.
    return !text.empty() && text.size() <= 128 && std::ranges::all_of(text, [](char c) {
        return c > 0x20 && c < 0x7F && c != '"' && c != '\\';
    });
}

// A reason is a word of lower-case letters and underscores ("score_mismatch").
std::string ReasonOf(const Json& reason)
{
    if (!reason.is_string()) return "";
    const auto& text = reason.get_ref<const std::string&>();
    // An overlong word is dropped whole rather than cut, since a cut word could be taken for a
    // different reason.
    if (text.empty() || text.size() > 40) return "";
    const bool word =
        std::ranges::all_of(text, [](char c) { return (c >= 'a' && c <= 'z') || c == '_'; });
    return word ? text : "";
}

}  // namespace

std::string TicketBody(const PlayerPublicKey& key, const TicketRequest& request)
{
    Json body = {{"key", Base64Url(key)}};
    if (request.daily) body["daily"] = true;
    return body.dump();
}

std::string SubmissionBody(const std::string& ticket, const ScoreSubmission& submission,
                           const PlayerSeed& seed)
{
    // A name that is not UTF-8 goes with its bad bytes replaced: the server then says
    // what is wrong with it, instead of the game throwing here. The signature covers the
    // name as it is sent.
    const std::string name =
        Json(submission.name).dump(-1, ' ', false, Json::error_handler_t::replace);
    // Parsing the dumped name back gives the string with its replacements made, and the body below
    // sends that same string. Signing submission.name directly would break the signature whenever
    // a byte was replaced.
    const SignedClaims claims{ticket, Json::parse(name).get<std::string>(), submission.score,
                              submission.version, Sha256Hex(submission.recording)};
    const Json body = {{"ticket", ticket},
                       {"name", claims.name},
                       {"score", submission.score},
                       {"version", submission.version},
                       {"recording", submission.recording},
                       {"key", Base64Url(PublicKeyOf(seed))},
                       {"signature", Base64Url(Sign(seed, SignedMessage(claims)))}};
    // By default dump throws on a string that is not UTF-8; the replace handler keeps that from
    // happening on the worker thread that builds this body.
    return body.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<ScoreTicket> ReadTicketAnswer(long status, std::string_view body, std::string& error,
                                            std::string& reason)
{
    const Json json = ReadObject(body);
    if (status != 200 && status != 201) {
        // A missing "error" reads as null, which ReasonOf turns into an empty reason.
        if (json.is_object()) reason = ReasonOf(json.value("error", Json()));
        const std::string message =
            json.is_object() && json.contains("message") && json["message"].is_string()
                ? OneLine(json["message"].get<std::string>())
                : "";
        error = "it answered HTTP " + std::to_string(status) +
                (message.empty() ? "" : " (" + message + ")");
        return std::nullopt;
    }
    // Looking up a missing key with [] on a const object is undefined, so contains has to come
    // first.
    const Json* id = json.is_object() && json.contains("ticket") ? &json["ticket"] : nullptr;
    const Json* seed = json.is_object() && json.contains("seed") ? &json["seed"] : nullptr;
    // The null checks must precede the dereferences. Negative and fractional seeds are not
    // unsigned numbers and are refused, and 4294967296 is refused rather than wrapping to 0 in the
    // cast.
    if (id == nullptr || seed == nullptr || !IsTicketId(*id) || !seed->is_number_unsigned() ||
        seed->get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
        error = "its answer is not a ticket with a seed";
        return std::nullopt;
    }
    // The fingerprint and new-key flag are not in the server's answer; TakeTicket fills them in
    // afterwards.
    return ScoreTicket{id->get<std::string>(), static_cast<uint32_t>(seed->get<uint64_t>()), "",
                       false};
}

std::optional<uint32_t> ReadDailyAnswer(long status, std::string_view body, std::string& error)
{
    const Json json = ReadObject(body);
    const Json* seed = json.is_object() && json.contains("seed") ? &json["seed"] : nullptr;
    if (status != 200 || seed == nullptr || !seed->is_number_unsigned() ||
        seed->get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
        error = status != 200 ? "it answered HTTP " + std::to_string(status)
                              : "its answer is not a day with a seed";
        return std::nullopt;
    }
    return static_cast<uint32_t>(seed->get<uint64_t>());
}

ScoreAnswer ReadSubmissionAnswer(long status, std::string_view body,
                                 const ScoreSubmission& submission)
{
    const Json json = ReadObject(body);
    ScoreAnswer answer;
    answer.game = submission.game;
    answer.score = submission.score;
    // A 2xx status alone makes the game listed. If the body has no usable rank, rank stays 0 and
    // the game is still not sent again.
    if (status >= 200 && status < 300) {
        answer.kind = ScoreAnswer::Kind::Listed;
        if (json.is_object() && json.contains("rank") && json["rank"].is_number_unsigned()) {
            // The clamp keeps a rank above the int64_t maximum from turning negative in the cast.
            answer.rank = static_cast<int64_t>(std::min<uint64_t>(
                json["rank"].get<uint64_t>(), std::numeric_limits<int64_t>::max()));
        }
        return answer;
    }
    // Redirects, 4xx and 5xx all land here. NoAnswer is never set by this function: it is the
    // default kind, kept when the transfer itself failed.
    answer.kind = ScoreAnswer::Kind::Refused;
    if (json.is_object()) {
        answer.reason = ReasonOf(json.value("error", Json()));
        if (json.contains("message") && json["message"].is_string()) {
            answer.message = OneLine(json["message"].get<std::string>());
        }
    }
    if (answer.message.empty()) answer.message = "it answered HTTP " + std::to_string(status);
    return answer;
}

bool WorthRetrying(long status, const ScoreAnswer& answer)
{
    if (answer.kind == ScoreAnswer::Kind::NoAnswer) return true;
    if (answer.kind == ScoreAnswer::Kind::Listed) return false;
    // Decides whether the worker parks its queue or drops this game and moves on. A 503 is retried
    // whatever its body says; a 4xx is retried just for these two reasons, so "score_mismatch"
    // with 422 is final.
    return status >= 500 || answer.reason == "busy" || answer.reason == "rate_limited";
}

std::string OneLine(std::string_view text, std::size_t limit)
{
    std::string line;
    for (const char c : text) {
        // The cut waits for a further byte, so a text of exactly 160 ASCII characters stays whole.
        // With 161, the line shrinks to 157 and the dots bring it back to 160. A limit of 3 or
        // less leaves the dots alone.
        if (line.size() == limit) {
            line.resize(limit > 3 ? limit - 3 : 0);
            return line + "...";
        }
        // One '?' for a character of several bytes: its continuation bytes are dropped.
        if ((static_cast<unsigned char>(c) & 0xC0) == 0x80) continue;
        // Newlines, tabs and the lead byte of a multi-byte character all become '?': "é" is C3 A9
        // in UTF-8, where C3 gives the '?' and A9 was skipped above.
        line += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return line;
}

}  // namespace net
