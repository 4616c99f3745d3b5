// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The score server's bodies, written and read: a submission as JSON, and what the server
// answers to a ticket or a submission. Answers come from outside: each is checked field
// by field, and any text of it is made one short line before a person sees it.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "net/PlayerSignature.h"
#include "net/ScoreServer.h"

namespace net {

// The body of POST /api/tickets for the player's public key.
std::string TicketBody(const PlayerPublicKey& key, const TicketRequest& request);

// The body of POST /api/scores, signed with the player's key.
std::string SubmissionBody(const std::string& ticket, const ScoreSubmission& submission,
                           const PlayerSeed& seed);

// The ticket in an answer to POST /api/tickets; nullopt with `error` saying why the
// answer is none.
// `reason` is the server's word when it refused.
std::optional<ScoreTicket> ReadTicketAnswer(long status, std::string_view body, std::string& error,
                                            std::string& reason);

// The seed in an answer to GET /api/daily; nullopt with `error` saying why it is none.
std::optional<uint32_t> ReadDailyAnswer(long status, std::string_view body, std::string& error);

// What an answer to POST /api/scores says of `submission`.
ScoreAnswer ReadSubmissionAnswer(long status, std::string_view body,
                                 const ScoreSubmission& submission);

// True when the same game may do better sent again later: no word back, a busy or
// rate-limited server, or a fault on its side.
bool WorthRetrying(long status, const ScoreAnswer& answer);

// Outside text as one line of at most `limit` characters: anything but printable ASCII
// becomes '?', and a longer text ends in "...".
std::string OneLine(std::string_view text, std::size_t limit = 160);

}  // namespace net
