// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Every refusal the server makes, written once: its reason (the word a program reads),
// its HTTP status and words for a person. Routes, the submission's reader and the HTTP
// layer all refuse through this table, and the README's table of reasons is held to it
// by a test. A new reason is one more line of kReasons.
#include <string>
#include <string_view>

namespace scores {

struct Reason {
    std::string_view name;
    int status = 400;
    std::string_view words;  // said when a refusal has nothing more particular to say
};

inline constexpr Reason kReasons[] = {
    {"parse_error", 400, "the request could not be read"},
    {"bad_request", 400, "the request is not plain HTTP/1.1 with one framing of its body"},
    {"bad_signature", 400, "the signature does not hold over the game's claims with this key"},
    {"key_banned", 403, "the games of this player key are not listed"},
    {"not_found", 404, "no such address"},
    {"ticket_unknown", 404, "no such ticket"},
    {"ticket_used", 409, "every game of this ticket's run has been submitted"},
    {"attempts_used", 409,
     "today's attempts at the daily challenge are used: practise its seed, or come back "
     "tomorrow"},
    {"name_taken", 409,
     "this name, or one that looks the same, belongs to another player: choose another name "
     "(with --player-name, PlayerName= or the page's form) and send the game again"},
    {"version_mismatch", 409, "this server plays games of another version"},
    {"ticket_expired", 410, "the ticket has expired"},
    {"length_required", 411, "a POST says its length (Content-Length), even when empty"},
    {"too_large", 413, "the request is too large"},
    {"range_not_satisfiable", 416, "the range asked for lies outside the file"},
    {"seed_mismatch", 422, "the recording's seed is not the ticket's"},
    {"not_finished", 422, "the recording ends before its game is over"},
    {"score_mismatch", 422, "the recording plays into another score than the one claimed"},
    {"too_fast", 422, "the game was submitted sooner than it could have been played"},
    {"rate_limited", 429, "too many requests from this address; try again soon"},
    {"headers_too_large", 431, "the request's headers are too many or too long"},
    {"internal", 500, "the server failed; nothing was stored"},
    {"busy", 503, "every checker is busy; try again in a moment"},
    {"too_many_connections", 503, "too many connections; try again in a moment"},
};

// The row of a reason, found while compiling: a name not in the table does not build.
consteval const Reason& ReasonNamed(std::string_view name)
{
    for (const Reason& reason : kReasons) {
        if (reason.name == name) return reason;
    }
    throw "not a reason of the table";
}

// A refusal's message is cut to this many bytes (at a character's edge), so that no
// answer echoes a client's megabyte back.
inline constexpr size_t kMaxMessageBytes = 300;

struct Refusal {
    const Reason* reason = &ReasonNamed("parse_error");
    std::string message;  // empty: the reason's own words

    int Status() const { return reason->status; }
    std::string_view Name() const { return reason->name; }
};

inline Refusal Refuse(const Reason& reason, std::string message = {})
{
    return Refusal{&reason, std::move(message)};
}

// The message a person reads: the refusal's own, or the reason's words; one line, at
// most kMaxMessageBytes.
std::string RefusalMessage(const Refusal& refusal);
// {"error": REASON, "message": "..."} and a line break.
std::string RefusalJson(const Refusal& refusal);

}  // namespace scores
