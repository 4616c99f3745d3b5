// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A player's page, in JSON (/api/players/NAME) and on the table page (/players/NAME):
// whose the name is (its key's fingerprint, or reserved from before keys), their best
// game and its rank, how many games they have listed, and those games newest first.
// A player is a key: the page of any of its names shows every game of it.
#include <cstdint>
#include <optional>
#include <string>

#include "scores/Store.h"

namespace scores {

struct PlayerPage {
    std::string name;         // as it was first listed
    std::string fingerprint;  // the key's (KeyFingerprint); "" for a reserved name
    PlayerGames games;
    int64_t offset = 0;
};

// The player a name (or one a reader could take for it) belongs to; nullopt when
// nobody listed under it.
std::optional<PlayerPage> ReadPlayer(Store& store, const std::string& name, int64_t offset,
                                     int64_t limit);

// {"name", "fingerprint" (null when reserved), "games", "best" (null when none),
//  "entries": [...], "total"}
std::string PlayerJson(const PlayerPage& page);

}  // namespace scores
