// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The schema and the queries, written once for both databases: parameters are numbered
// ($1 in PostgreSQL, ?1 in SQLite; the SQLite store's text uses ?N, the PostgreSQL store
// turns it into $N). Values never go into the text.
#include <cstdint>
#include <span>

namespace scores::sql {

struct Migration {
    int64_t version;
    const char* sql;
};

// Numbered schema changes, applied in order at start-up; never edit one that shipped,
// add the next. The two databases differ only in how an entry's id counts up.
// 1: tickets, entries and rate counts.
// 2: the all-time total, kept as entries are added: counting a large table is slow.
// 3: counts kept per score and per UTC day, as entries are added: a rank is then a sum
//    over the scores above it, a deep page starts at the score its offset falls in, and
//    a period's total is a sum over its days.
// 4: rate limits as buckets, one row per address and kind (a count per minute let twice
//    the limit through at a minute's turn); unused tickets found by their age, so that
//    the expired ones can be deleted without a scan.
// 5: counts kept per band of 1024 points too (kScoreBand), and the per-score counts read
//    off an index of their own: a rank sums the bands above its score and the scores
//    above it in its band, a deep page finds its band first; neither reads every score.
// 6: counts per UTC day and band: a deep page of a day or a week (which start at a
//    midnight) finds its band from the days' counts.
// 7: the simulation version each entry was checked with (those listed before, the one of
//    their day); hidden entries, moved aside whole, their ticket's game still counted;
//    the operator's actions. hidden_entries holds every column of entries: a column
//    added to one is added to the other, and to the queries of OperatorSql.h.
// 8: players. A ticket names the key it was given to (and when, to the microsecond: a
//    key's oldest unused ticket goes first); an entry the key that listed it. Names
//    belong to keys by their skeleton; the names listed before keys belong to none and
//    are reserved (the store fills them in as it applies this, kReserveNamesAt: a
//    skeleton is ICU's, not SQL's). Banned keys; the operator's actions go into the
//    table of 7. The hidden entries get the new columns too.
// 9: the daily challenge: the secret its seeds come from (one row, made at the first
//    start), a ticket's day and an entry's (a daily game counts for its ticket's day),
//    and each key's attempts of a day, counted apart from the tickets (which are voided
//    and swept).
// clang-format off
#define KORVALD_MIGRATIONS(ENTRY_ID)                                                          \
    {1,                                                                                       \
     "CREATE TABLE tickets (id TEXT PRIMARY KEY, seed BIGINT NOT NULL, issued_ms BIGINT NOT " \
     "NULL, games_submitted INTEGER NOT NULL DEFAULT 0);"                                     \
     "CREATE TABLE entries (id " ENTRY_ID                                                     \
     ", ticket TEXT NOT NULL "                                                                \
     "REFERENCES tickets(id), game INTEGER NOT NULL, name TEXT NOT NULL, score BIGINT NOT "   \
     "NULL, "                                                                                 \
     "frames BIGINT NOT NULL, verified_ms BIGINT NOT NULL, recording TEXT NOT NULL, "         \
     "UNIQUE (ticket, game));"                                                                \
     "CREATE INDEX entries_rank ON entries (score DESC, verified_ms, id);"                    \
     "CREATE INDEX entries_period ON entries (verified_ms);"                                  \
     "CREATE TABLE rate_counts (address TEXT NOT NULL, kind TEXT NOT NULL, window_ms BIGINT " \
     "NOT NULL, count BIGINT NOT NULL, PRIMARY KEY (address, kind, window_ms));"},            \
    {2,                                                                                       \
     "CREATE TABLE entry_count (one INTEGER PRIMARY KEY CHECK (one = 1), n BIGINT NOT "       \
     "NULL);"                                                                                 \
     "INSERT INTO entry_count (one, n) SELECT 1, COUNT(*) FROM entries;"},                    \
    {3,                                                                                       \
     "CREATE TABLE score_counts (score BIGINT PRIMARY KEY, n BIGINT NOT NULL);"               \
     "INSERT INTO score_counts (score, n) SELECT score, COUNT(*) FROM entries GROUP BY "      \
     "score;"                                                                                 \
     "CREATE TABLE day_counts (day BIGINT PRIMARY KEY, n BIGINT NOT NULL);"                   \
     "INSERT INTO day_counts (day, n) SELECT verified_ms / 86400000, COUNT(*) FROM "          \
     "entries GROUP BY verified_ms / 86400000;"},                                         \
    {4,                                                                                       \
     "DROP TABLE rate_counts;"                                                                \
     "CREATE TABLE rate_buckets (address TEXT NOT NULL, kind TEXT NOT NULL, full_at_us "      \
     "BIGINT NOT NULL, allowed INTEGER NOT NULL, PRIMARY KEY (address, kind));"               \
     "CREATE INDEX rate_buckets_full_at ON rate_buckets (full_at_us);"                        \
     "CREATE INDEX tickets_unused ON tickets (issued_ms) WHERE games_submitted = 0;"},      \
    {5,                                                                                       \
     "CREATE TABLE band_counts (band INTEGER PRIMARY KEY, n BIGINT NOT NULL);"                \
     "INSERT INTO band_counts (band, n) SELECT score / 1024, SUM(n) FROM score_counts "       \
     "GROUP BY score / 1024;"                                                                 \
     "CREATE INDEX score_counts_sum ON score_counts (score, n);"},                           \
    {6,                                                                                       \
     "CREATE TABLE day_band_counts (day BIGINT NOT NULL, band INTEGER NOT NULL, n BIGINT NOT " \
     "NULL, PRIMARY KEY (day, band));"                                                        \
     "INSERT INTO day_band_counts (day, band, n) SELECT verified_ms / 86400000, score / 1024, " \
     "COUNT(*) FROM entries GROUP BY verified_ms / 86400000, score / 1024;"                   \
     "CREATE INDEX day_band_counts_sum ON day_band_counts (day, band, n);"},                  \
    {7,                                                                                       \
     "ALTER TABLE entries ADD COLUMN sim_version TEXT NOT NULL DEFAULT 's1-e0abe28d';"        \
     "CREATE TABLE hidden_entries (id BIGINT PRIMARY KEY, ticket TEXT NOT NULL REFERENCES "   \
     "tickets(id), game INTEGER NOT NULL, name TEXT NOT NULL, score BIGINT NOT NULL, "        \
     "frames BIGINT NOT NULL, verified_ms BIGINT NOT NULL, recording TEXT NOT NULL, "         \
     "sim_version TEXT NOT NULL, hidden_ms BIGINT NOT NULL, UNIQUE (ticket, game));"          \
     "CREATE TABLE admin_actions (id " ENTRY_ID ", at_ms BIGINT NOT NULL, action TEXT NOT "   \
     "NULL, target TEXT NOT NULL, reason TEXT NOT NULL);"},                                   \
    {8,                                                                                       \
     "ALTER TABLE tickets ADD COLUMN player_key TEXT;"                                        \
     "ALTER TABLE tickets ADD COLUMN issued_us BIGINT;"                                       \
     "CREATE INDEX tickets_key ON tickets (player_key, issued_us);"                           \
     "ALTER TABLE entries ADD COLUMN player_key TEXT;"                                        \
     "CREATE INDEX entries_player ON entries (player_key, verified_ms);"                      \
     "CREATE INDEX entries_name ON entries (name, verified_ms);"                              \
     "CREATE TABLE names (skeleton TEXT PRIMARY KEY, name TEXT NOT NULL, owner_key TEXT);"    \
     "CREATE INDEX names_owner ON names (owner_key);"                                         \
     "CREATE TABLE banned_keys (player_key TEXT PRIMARY KEY, banned_ms BIGINT NOT NULL);"     \
     "ALTER TABLE hidden_entries ADD COLUMN player_key TEXT;"},                               \
    {9,                                                                                       \
     "CREATE TABLE daily_secret (one INTEGER PRIMARY KEY CHECK (one = 1), secret TEXT NOT "   \
     "NULL);"                                                                                 \
     "ALTER TABLE tickets ADD COLUMN daily_day BIGINT;"                                       \
     "ALTER TABLE entries ADD COLUMN daily_day BIGINT;"                                       \
     "ALTER TABLE hidden_entries ADD COLUMN daily_day BIGINT;"                                \
     "CREATE INDEX entries_daily ON entries (daily_day, score DESC, verified_ms, id) "        \
     "WHERE daily_day IS NOT NULL;"                                                           \
     "CREATE TABLE daily_attempts (player_key TEXT NOT NULL, day BIGINT NOT NULL, n INTEGER " \
     "NOT NULL, PRIMARY KEY (player_key, day));"}
// clang-format on
inline constexpr Migration kSqliteMigrationList[] = {
    KORVALD_MIGRATIONS("INTEGER PRIMARY KEY AUTOINCREMENT")};
inline constexpr Migration kPostgresMigrationList[] = {KORVALD_MIGRATIONS("BIGSERIAL PRIMARY KEY")};
#undef KORVALD_MIGRATIONS
inline constexpr std::span<const Migration> kSqliteMigrations = kSqliteMigrationList;
inline constexpr std::span<const Migration> kPostgresMigrations = kPostgresMigrationList;

// The migration after which the names already listed are reserved.
inline constexpr int64_t kReserveNamesAt = 8;
inline constexpr const char* kListedNames = "SELECT DISTINCT name FROM entries";
inline constexpr const char* kReserveName =
    "INSERT INTO names (skeleton, name, owner_key) VALUES (?1, ?2, NULL) "
    "ON CONFLICT (skeleton) DO NOTHING";

// A key's tickets are taken one at a time (the store sees to it), each after the one
// before: the moment is moved on past the key's last, so that "the oldest" is never a tie.
#define KORVALD_KEY_LAST "(SELECT MAX(issued_us) FROM tickets WHERE player_key = ?4)"
inline constexpr const char* kAddTicket =
    "INSERT INTO tickets (id, seed, issued_ms, player_key, issued_us, daily_day) "
    "VALUES (?1, ?2, ?3, ?4, CASE WHEN " KORVALD_KEY_LAST " >= ?5 THEN " KORVALD_KEY_LAST
    " + 1 ELSE ?5 END, CASE WHEN ?6 < 0 THEN NULL ELSE ?6 END)";
#undef KORVALD_KEY_LAST
// A key keeps at most ?2 unused plain tickets: the newest. (Tickets of no key, the
// tests' own, are left alone; so are the daily ones, which the day's attempts cap: a
// plain ticket must never cost a player an attempt.)
inline constexpr const char* kVoidOldTickets =
    "DELETE FROM tickets WHERE player_key = ?1 AND ?1 <> '' AND games_submitted = 0 AND "
    "daily_day IS NULL AND id NOT IN (SELECT id FROM tickets WHERE player_key = ?1 AND "
    "games_submitted = 0 AND daily_day IS NULL ORDER BY issued_us DESC, id DESC LIMIT ?2)";
inline constexpr const char* kFindTicket =
    "SELECT seed, issued_ms, games_submitted, COALESCE(player_key, ''), COALESCE(daily_day, -1) "
    "FROM tickets WHERE id = ?1";
inline constexpr const char* kClaimGame =
    "UPDATE tickets SET games_submitted = games_submitted + 1 WHERE id = ?1 AND "
    "games_submitted = ?2";
inline constexpr const char* kAddEntry =
    "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording, "
    "sim_version, player_key, daily_day) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, "
    "CASE WHEN ?10 < 0 THEN NULL ELSE ?10 END) RETURNING id";
// A name's first key takes it; then whoever holds it is read back. Both in the
// transaction that lists the entry, so that two keys cannot both take one name.
inline constexpr const char* kClaimName =
    "INSERT INTO names (skeleton, name, owner_key) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (skeleton) DO NOTHING";
inline constexpr const char* kNameOwner =
    "SELECT COALESCE(owner_key, ''), name FROM names WHERE skeleton = ?1";
inline constexpr const char* kKeyBanned = "SELECT 1 FROM banned_keys WHERE player_key = ?1";
inline constexpr const char* kBanKey =
    "INSERT INTO banned_keys (player_key, banned_ms) VALUES (?1, ?2) "
    "ON CONFLICT (player_key) DO NOTHING";
inline constexpr const char* kReleaseName = "DELETE FROM names WHERE skeleton = ?1";
// The daily secret: the first server to start makes it; every later one reads it.
inline constexpr const char* kMakeDailySecret =
    "INSERT INTO daily_secret (one, secret) VALUES (1, ?1) ON CONFLICT (one) DO NOTHING";
inline constexpr const char* kDailySecret = "SELECT secret FROM daily_secret";
// One more attempt of key ?1 on day ?2 while it has fewer than ?3; no row when it has not.
inline constexpr const char* kCountAttempt =
    "INSERT INTO daily_attempts (player_key, day, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (player_key, day) DO UPDATE SET n = daily_attempts.n + 1 "
    "WHERE daily_attempts.n < ?3 RETURNING n";

#define KORVALD_ENTRY_COLUMNS "id, name, score, frames, verified_ms"
// The order of the table: best score first, on a tie the earlier verified, then the id.
inline constexpr const char* kBest = "SELECT " KORVALD_ENTRY_COLUMNS
                                     " FROM entries WHERE verified_ms >= ?1 "
                                     "ORDER BY score DESC, verified_ms, id LIMIT ?2 OFFSET ?3";
inline constexpr const char* kCount = "SELECT COUNT(*) FROM entries WHERE verified_ms >= ?1";
// All time: no condition on the time, so the table's order comes straight off its index.
// Each row carries the table's total too, which saves a query (a page past the end, with
// no rows, asks kCountAll).
#define KORVALD_WITH_TOTAL ", (SELECT n FROM entry_count) AS total"
inline constexpr const char* kBestAll = "SELECT " KORVALD_ENTRY_COLUMNS KORVALD_WITH_TOTAL
                                        " FROM entries "
                                        "ORDER BY score DESC, verified_ms, id LIMIT ?1 OFFSET ?2";
inline constexpr const char* kCountAll = "SELECT n FROM entry_count";
// Near the top a walk from the first entry is cheaper than summing the counts.
inline constexpr int64_t kWalkedOffsets = 1000;
inline constexpr const char* kCountEntry = "UPDATE entry_count SET n = n + 1";
inline constexpr int64_t kDayMs = 86400000;
// The width of a band of scores (migration 5 says it too): a score's band is
// score / kScoreBand.
inline constexpr int64_t kScoreBand = 1024;
// These run in the transaction that adds the entry; an upsert keeps concurrent servers
// from losing a count.
inline constexpr const char* kCountScore =
    "INSERT INTO score_counts (score, n) VALUES (?1, 1) "
    "ON CONFLICT (score) DO UPDATE SET n = score_counts.n + 1";
inline constexpr const char* kCountDayBand =
    "INSERT INTO day_band_counts (day, band, n) VALUES (?1, ?2, 1) "
    "ON CONFLICT (day, band) DO UPDATE SET n = day_band_counts.n + 1";
inline constexpr const char* kCountBand =
    "INSERT INTO band_counts (band, n) VALUES (?1, 1) "
    "ON CONFLICT (band) DO UPDATE SET n = band_counts.n + 1";
inline constexpr const char* kCountDay =
    "INSERT INTO day_counts (day, n) VALUES (?1, 1) "
    "ON CONFLICT (day) DO UPDATE SET n = day_counts.n + 1";
// Entries verified at or after ?1: the whole days from day ?2 on, from their counts, and
// the entries before that day's start counted one by one (none when ?1 starts a day).
inline constexpr const char* kCountSince =
    "SELECT CAST(COALESCE((SELECT SUM(n) FROM day_counts WHERE day >= ?2), 0) AS BIGINT) + "
    "(SELECT COUNT(*) FROM entries WHERE verified_ms >= ?1 AND verified_ms < ?3)";

// "Better than (score ?1, verified ?2, id ?3)" is split into parts that each read one
// stretch of the table's index; a single OR of them makes PostgreSQL scan the table. The
// tied part compares (verified_ms, id) as one row value, so that both databases start
// the index's walk at the entry instead of filtering every entry of its score.
#define KORVALD_TIED_BEFORE "score = ?1 AND (verified_ms, id) < (?2, ?3)"
#define KORVALD_TIED_AFTER "score = ?1 AND (verified_ms, id) > (?2, ?3)"
// An entry and its rank - 1, in one query: the entries of the bands above its score's
// (1024 is kScoreBand), of the higher scores in its band, then the tied entries before it.
inline constexpr const char* kFindEntry =
    "SELECT e.id, e.name, e.score, e.frames, e.verified_ms, "
    "CAST(COALESCE((SELECT SUM(n) FROM band_counts WHERE band > e.score / 1024), 0) AS BIGINT) "
    "+ CAST(COALESCE((SELECT SUM(n) FROM score_counts WHERE score > e.score AND "
    "score < (e.score / 1024 + 1) * 1024), 0) AS BIGINT) + "
    "(SELECT COUNT(*) FROM entries t WHERE t.score = e.score AND "
    "(t.verified_ms, t.id) < (e.verified_ms, e.id)) "
    "FROM entries e WHERE e.id = ?1";
// A page deep in the all-time table: the band counts find the band the offset ?2 falls
// in, that band's score counts the score, and the walk starts there, skipping only that
// score's entries before the offset.
inline constexpr const char* kBestDeep =
    "WITH bands AS (SELECT band, n, CAST(SUM(n) OVER (ORDER BY band DESC ROWS UNBOUNDED "
    "PRECEDING) AS BIGINT) AS upto FROM band_counts), "
    "inband AS (SELECT CAST(band AS BIGINT) * 1024 AS low, upto - n AS above FROM bands "
    "WHERE upto > ?2 ORDER BY band DESC LIMIT 1), "
    "counts AS (SELECT score, n, (SELECT above FROM inband) + CAST(SUM(n) OVER (ORDER BY "
    "score DESC ROWS UNBOUNDED PRECEDING) AS BIGINT) AS upto FROM score_counts "
    "WHERE score >= (SELECT low FROM inband) AND score < (SELECT low FROM inband) + 1024), "
    "at AS (SELECT score, upto - n AS above FROM counts WHERE upto > ?2 "
    "ORDER BY score DESC LIMIT 1) "
    "SELECT " KORVALD_ENTRY_COLUMNS KORVALD_WITH_TOTAL
    " FROM entries WHERE score <= (SELECT score FROM at) "
    "ORDER BY score DESC, verified_ms, id LIMIT ?1 OFFSET COALESCE((SELECT ?2 - above FROM at), 0)";
// A page deep in the table of the days from ?4 on (verified at or after ?1, the start of
// day ?4): their counts per band find the band the offset ?3 falls in, and the walk
// starts there, skipping only that band's entries of those days before the offset.
inline constexpr const char* kBestPeriodDeep =
    "WITH bands AS (SELECT band, CAST(SUM(n) AS BIGINT) AS n FROM day_band_counts "
    "WHERE day >= ?4 GROUP BY band), "
    "running AS (SELECT band, n, CAST(SUM(n) OVER (ORDER BY band DESC ROWS UNBOUNDED "
    "PRECEDING) AS BIGINT) AS upto FROM bands), "
    "inband AS (SELECT CAST(band AS BIGINT) * 1024 AS low, upto - n AS above FROM running "
    "WHERE upto > ?3 ORDER BY band DESC LIMIT 1) "
    "SELECT " KORVALD_ENTRY_COLUMNS
    " FROM entries WHERE verified_ms >= ?1 AND score < (SELECT low FROM inband) + 1024 "
    "ORDER BY score DESC, verified_ms, id LIMIT ?2 OFFSET COALESCE((SELECT ?3 - above FROM "
    "inband), 0)";
// The query for a page of the best: a deep page starts from the counts (a period's only
// when it starts at a midnight, as the server's do); a shallow one walks from the top.
// kBest and kBestPeriodDeep take (since, limit, offset), the latter the first day too;
// kBestAll and kBestDeep (limit, offset).
inline const char* BestQuery(int64_t sinceMs, int64_t offset)
{
    const bool deep = offset > kWalkedOffsets;
    if (sinceMs > 0) return deep && sinceMs % kDayMs == 0 ? kBestPeriodDeep : kBest;
    return deep ? kBestDeep : kBestAll;
}
// The first day kCountSince counts whole (its ?2; the day's start is its ?3).
inline int64_t FirstWholeDay(int64_t sinceMs) { return (sinceMs + kDayMs - 1) / kDayMs; }
// The neighbours of an entry, nearest first: its tied entries on each side (side 0
// before it, 1 after; ?4 rows of each at most), in one query, and, only when those are
// fewer than asked for, the next scores' (kHigher, kLower: ?2 rows). Each part reads one
// stretch of the index and fetches only the rows it returns.
inline constexpr const char* kTied =
    "SELECT * FROM (SELECT 0 AS side, " KORVALD_ENTRY_COLUMNS
    " FROM entries WHERE " KORVALD_TIED_BEFORE
    " ORDER BY verified_ms DESC, id DESC LIMIT ?4) AS before UNION ALL "
    "SELECT * FROM (SELECT 1 AS side, " KORVALD_ENTRY_COLUMNS
    " FROM entries WHERE " KORVALD_TIED_AFTER " ORDER BY verified_ms, id LIMIT ?4) AS after";
inline constexpr const char* kHigher = "SELECT " KORVALD_ENTRY_COLUMNS
                                       " FROM entries WHERE score > ?1"
                                       " ORDER BY score, verified_ms DESC, id DESC LIMIT ?2";
inline constexpr const char* kLower = "SELECT " KORVALD_ENTRY_COLUMNS
                                      " FROM entries WHERE score < ?1"
                                      " ORDER BY score DESC, verified_ms, id LIMIT ?2";
#undef KORVALD_WITH_TOTAL
#undef KORVALD_TIED_BEFORE
#undef KORVALD_TIED_AFTER
// A day's table of the daily challenge, and its size.
inline constexpr const char* kBestOfDay = "SELECT " KORVALD_ENTRY_COLUMNS
                                          " FROM entries WHERE daily_day = ?1 "
                                          "ORDER BY score DESC, verified_ms, id LIMIT ?2 OFFSET ?3";
inline constexpr const char* kCountDaily = "SELECT COUNT(*) FROM entries WHERE daily_day = ?1";
// One row a player, their best (a player is a key; a name listed before keys is a player
// of its own), from ?1 on.
#define KORVALD_PLAYER_OF "COALESCE(player_key, 'name:' || name)"
inline constexpr const char* kBestPerPlayer =
    "SELECT " KORVALD_ENTRY_COLUMNS " FROM (SELECT " KORVALD_ENTRY_COLUMNS
    ", ROW_NUMBER() OVER (PARTITION BY " KORVALD_PLAYER_OF
    " ORDER BY score DESC, verified_ms, id) AS nth FROM entries WHERE verified_ms >= ?1) AS best "
    "WHERE nth = 1 ORDER BY score DESC, verified_ms, id LIMIT ?2 OFFSET ?3";
inline constexpr const char* kCountPlayers =
    "SELECT COUNT(DISTINCT " KORVALD_PLAYER_OF ") FROM entries WHERE verified_ms >= ?1";
#undef KORVALD_PLAYER_OF
// A player's games, newest first, and their best: a key's (?1), or those of a reserved
// name (?2) listed before keys.
#define KORVALD_PLAYERS_GAMES                                                                    \
    " FROM entries WHERE (?1 <> '' AND player_key = ?1) OR (?1 = '' AND player_key IS NULL AND " \
    "name = ?2)"
inline constexpr const char* kPlayerGames =
    "SELECT " KORVALD_ENTRY_COLUMNS KORVALD_PLAYERS_GAMES
    " ORDER BY verified_ms DESC, id DESC LIMIT ?3 OFFSET ?4";
inline constexpr const char* kPlayerCount = "SELECT COUNT(*)" KORVALD_PLAYERS_GAMES;
inline constexpr const char* kPlayerBest =
    "SELECT id" KORVALD_PLAYERS_GAMES " ORDER BY score DESC, verified_ms, id LIMIT 1";
#undef KORVALD_PLAYERS_GAMES
#undef KORVALD_ENTRY_COLUMNS
inline constexpr const char* kRecording = "SELECT recording FROM entries WHERE id = ?1";
inline constexpr const char* kFindListedGame =
    "SELECT frames, recording FROM entries WHERE ticket = ?1 AND game = ?2";

// The rate limit, one bucket per address and kind, kept as the moment it is full again
// (full_at_us): each request allowed moves that moment on by ?4 (a minute over the
// limit), from now if it had passed; a request is allowed while the moment stays within
// ?5 (a minute) of now ?3. One statement, so that servers sharing the database count
// together; `allowed` says what it decided.
#define KORVALD_BUCKET_FROM \
    "(CASE WHEN rate_buckets.full_at_us > ?3 THEN rate_buckets.full_at_us ELSE ?3 END)"
#define KORVALD_BUCKET_FITS "(" KORVALD_BUCKET_FROM " + ?4 - ?3 <= ?5)"
inline constexpr const char* kCountRequest =
    "INSERT INTO rate_buckets (address, kind, full_at_us, allowed) "
    "VALUES (?1, ?2, CAST(?3 AS BIGINT) + CAST(?4 AS BIGINT), 1) "
    "ON CONFLICT (address, kind) DO UPDATE SET "
    "full_at_us = CASE WHEN " KORVALD_BUCKET_FITS " THEN " KORVALD_BUCKET_FROM
    " + ?4 ELSE rate_buckets.full_at_us END, "
    "allowed = CASE WHEN " KORVALD_BUCKET_FITS
    " THEN 1 ELSE 0 END "
    "RETURNING full_at_us, allowed";
#undef KORVALD_BUCKET_FITS
#undef KORVALD_BUCKET_FROM
inline constexpr int64_t kRateWindowUs = 60'000'000;
// The bucket's step for a limit of `perMinute` requests a minute, rounded up.
inline int64_t RateStepUs(int64_t perMinute) { return (kRateWindowUs + perMinute - 1) / perMinute; }
// How long until a refused address may send one more, from its bucket's full_at_us.
inline int64_t RateRetryMs(int64_t fullAtUs, int64_t nowUs, int64_t stepUs)
{
    const int64_t waitUs = fullAtUs + stepUs - kRateWindowUs - nowUs;
    return waitUs <= 0 ? 0 : (waitUs + 999) / 1000;
}

// Deletes in bounded steps, each condition twice: a row changed by another server after
// the inner select is checked again as it is deleted.
inline constexpr const char* kForgetRateCounts =
    "DELETE FROM rate_buckets WHERE full_at_us < ?1 AND (address, kind) IN "
    "(SELECT address, kind FROM rate_buckets WHERE full_at_us < ?1 LIMIT ?2)";
// A ticket with an entry stays: the entry names it.
#define KORVALD_TICKET_FORGOTTEN                                       \
    "games_submitted = 0 AND issued_ms < ?1 AND NOT EXISTS (SELECT 1 " \
    "FROM entries WHERE entries.ticket = tickets.id)"
inline constexpr const char* kForgetTickets =
    "DELETE FROM tickets WHERE " KORVALD_TICKET_FORGOTTEN
    " AND id IN (SELECT id FROM tickets WHERE " KORVALD_TICKET_FORGOTTEN " LIMIT ?2)";
#undef KORVALD_TICKET_FORGOTTEN

}  // namespace scores::sql
