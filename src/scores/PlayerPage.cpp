// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/PlayerPage.h"

#include <nlohmann/json.hpp>

#include "net/PlayerSignature.h"
#include "scores/EntriesJson.h"
#include "scores/NameSkeleton.h"
#include "scores/Names.h"

namespace scores {

// Finds the player behind a name and prints the page as JSON. ReadPlayer turns the name into its
// skeleton, the skeleton into a holder and the holder into games; a name that fails the check, has
// no skeleton or has no holder gives nullopt. PlayerJson prints the page that comes out.
std::optional<PlayerPage> ReadPlayer(Store& store, const std::string& name, int64_t offset,
                                     int64_t limit)
{
    if (!CheckName(name).empty()) return std::nullopt;
    const std::optional<std::string> skeleton = NameSkeleton(name);
    if (!skeleton) return std::nullopt;
    const std::optional<NameHolder> holder = store.FindName(*skeleton);
    if (!holder) return std::nullopt;
    PlayerPage page;
    page.name = holder->name;
    // A key that does not decode to 32 bytes leaves the fingerprint empty, which PlayerJson prints
    // as null.
    if (const auto key = net::FromBase64Url<32>(holder->key)) {
        page.fingerprint = net::KeyFingerprint(*key);
    }
    page.games = store.GamesOf(*holder, offset, limit);
    page.offset = offset;
    return page;
}

std::string PlayerJson(const PlayerPage& page)
{
    using nlohmann::json;
    std::string out = "{\"name\":";
    out += json(page.name).dump(-1, ' ', false, json::error_handler_t::replace);
    out += ",\"fingerprint\":";
    out += page.fingerprint.empty() ? "null" : "\"" + page.fingerprint + "\"";
    out += ",\"games\":" + std::to_string(page.games.total) + ",\"best\":";
    if (page.games.best) {
        AppendEntryJson(out, *page.games.best);
    } else {
        out += "null";
    }
    // The entries and their total, as every list of entries has them.
    std::string entries = EntriesJson(page.games.entries, page.games.total);
    out += ",";
    // Drops the opening brace of the entries object, so that its members and closing brace finish
    // this one.
    out += entries.substr(1);
    return out;
}

}  // namespace scores
