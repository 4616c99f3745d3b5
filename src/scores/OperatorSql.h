// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The kept counts an entry takes part in, and the operator's queries: hiding moves an
// entry with its recording into hidden_entries and takes it out of every count, so the
// reads of SqlText.h never need to know hidden entries exist. Written once for both
// databases, as SqlText.h is.
#include <cstdint>

#include "scores/SqlText.h"

namespace scores::sql {

// One kept count: the statement that adds an entry to it and the one that takes it out,
// and the key of the count's row (bound as ?1; none for the one total). A count that
// reaches 0 loses its row, as though the entry had never been counted. AddEntry, hide
// and unhide all go through this list: a new kept count goes here.
struct KeptCount {
    const char* add;
    const char* take;
    const char* drop;  // deletes the emptied row; nullptr for the total
    int64_t (*key)(int64_t score, int64_t verifiedMs);
    int64_t (*key2)(int64_t score, int64_t verifiedMs) = nullptr;  // bound as ?2 if any
};
inline constexpr KeptCount kKeptCounts[] = {
    {kCountEntry, "UPDATE entry_count SET n = n - 1", nullptr, nullptr},
    {kCountScore, "UPDATE score_counts SET n = n - 1 WHERE score = ?1",
     "DELETE FROM score_counts WHERE score = ?1 AND n <= 0",
     [](int64_t score, int64_t) { return score; }},
    {kCountBand, "UPDATE band_counts SET n = n - 1 WHERE band = ?1",
     "DELETE FROM band_counts WHERE band = ?1 AND n <= 0",
     [](int64_t score, int64_t) { return score / kScoreBand; }},
    {kCountDay, "UPDATE day_counts SET n = n - 1 WHERE day = ?1",
     "DELETE FROM day_counts WHERE day = ?1 AND n <= 0",
     [](int64_t, int64_t verifiedMs) { return verifiedMs / kDayMs; }},
    {kCountDayBand, "UPDATE day_band_counts SET n = n - 1 WHERE day = ?1 AND band = ?2",
     "DELETE FROM day_band_counts WHERE day = ?1 AND band = ?2 AND n <= 0",
     [](int64_t, int64_t verifiedMs) { return verifiedMs / kDayMs; },
     [](int64_t score, int64_t) { return score / kScoreBand; }},
};

// Every column an entry has: a move copies them all, NULLs as NULLs, then deletes the row
// it copied. A column added to entries is added to hidden_entries and here.
#define KORVALD_WHOLE_ENTRY \
    "id, ticket, game, name, score, frames, verified_ms, recording, sim_version, player_key, " \
    "daily_day"
// Copies: what was moved answers with its id; nothing when there is no such entry.
inline constexpr const char* kCopyToHidden =
    "INSERT INTO hidden_entries (" KORVALD_WHOLE_ENTRY ", hidden_ms) SELECT " KORVALD_WHOLE_ENTRY
    ", ?2 FROM entries WHERE id = ?1 RETURNING id";
inline constexpr const char* kCopyToListed = "INSERT INTO entries (" KORVALD_WHOLE_ENTRY
                                             ") SELECT " KORVALD_WHOLE_ENTRY
                                             " FROM hidden_entries WHERE id = ?1 RETURNING id";
// Deletes give what the kept counts need.
inline constexpr const char* kDeleteListed =
    "DELETE FROM entries WHERE id = ?1 RETURNING score, verified_ms";
inline constexpr const char* kDeleteHidden =
    "DELETE FROM hidden_entries WHERE id = ?1 RETURNING score, verified_ms";
#undef KORVALD_WHOLE_ENTRY

// A hidden game is still the ticket's: sent again, it is refused as a listed one is.
inline constexpr const char* kFindHiddenGame =
    "SELECT frames, recording FROM hidden_entries WHERE ticket = ?1 AND game = ?2";

inline constexpr const char* kKeepAction =
    "INSERT INTO admin_actions (at_ms, action, target, reason) VALUES (?1, ?2, ?3, ?4)";
inline constexpr const char* kRecentActions =
    "SELECT at_ms, action, target, reason FROM admin_actions ORDER BY id DESC LIMIT ?1";

// The newest entries, listed and hidden (hidden 1), by id; ?2 = 1 keeps those named ?3.
inline constexpr const char* kRecentEntries =
    "SELECT * FROM (SELECT id, name, score, frames, verified_ms, 0 AS hidden FROM entries "
    "WHERE ?2 = 0 OR name = ?3 UNION ALL SELECT id, name, score, frames, verified_ms, 1 FROM "
    "hidden_entries WHERE ?2 = 0 OR name = ?3) AS everything ORDER BY id DESC LIMIT ?1";

inline constexpr const char* kListedAfter =
    "SELECT id, game, name, score, frames, sim_version, recording FROM entries WHERE id > ?1 "
    "ORDER BY id LIMIT ?2";

}  // namespace scores::sql
