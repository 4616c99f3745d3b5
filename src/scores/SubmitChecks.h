// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What is decided of a submission before its game is played: everything the ticket and
// the recording's text can tell, so that no checker plays a game that cannot be listed.
#include <cstdint>
#include <optional>

#include "scores/Store.h"
#include "scores/Submission.h"

namespace scores {

// The refusal a submission earns before it is played, if any: no such ticket (or
// another key's), a banned key, an expired ticket, another seed, or the ticket's last listed game
// sent again.
std::optional<Refusal> RefuseBeforePlay(const Submission& submission,
                                        const std::optional<Ticket>& ticket, int64_t nowMs,
                                        int64_t ticketLifetimeMs, Store& store);

// True when `sent` cannot reach a game over after the listed game's: it plays exactly as
// the listed recording up to that game over (the same seed and key lines up to its
// frame) and changes no key after it. The game-over screen then gives way to the title
// with the keys unchanged, and the title waits for ever.
bool IsListedGameAgain(const InputScript& sent, const InputScript& listed, int64_t listedEnd);

}  // namespace scores
