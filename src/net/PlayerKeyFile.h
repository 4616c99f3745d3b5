// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The desktop keeps its player key in KorvaldPlayer.key, beside KorvaldPrefs.ini: made
// the first time a game is sent, readable by its owner alone, never printed or logged.
// The file holds the player code (the key's seed, 43 characters of base64url) under a
// few lines that say what it is; copying the file moves the player to another machine.
#include <optional>
#include <string>

#include "net/PlayerSignature.h"

namespace net {

inline constexpr const char* kPlayerKeyFileName = "KorvaldPlayer.key";

struct PlayerKeyLoad {
    std::optional<PlayerSeed> seed;
    bool created = false;  // made just now: the player has a new key
    std::string error;     // one line naming the file when there is no seed
};

// The player code in a key file's text: its one line that is neither blank nor a
// comment ('#'); nullopt when there is not exactly one such line or it is no code.
std::optional<PlayerSeed> ReadPlayerCode(const std::string& text);

// The key file's whole text for `seed`.
std::string PlayerKeyText(const PlayerSeed& seed);

// Reads the key at `path`, or makes one there when nothing is there. A file that is
// there but holds no key is never replaced (that would lose the player's names): the
// error says so and the caller signs nothing.
PlayerKeyLoad LoadOrCreatePlayerKey(const std::string& path);

}  // namespace net
