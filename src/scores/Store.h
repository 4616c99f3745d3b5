// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Where tickets, entries and rate-limit counts live: SQLite (one file) or PostgreSQL.
// The server keeps nothing of its own between requests, so any number of server
// processes can share one database.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scores {

struct Ticket {
    std::string id;
    uint32_t seed = 0;
    int64_t issuedMs = 0;
    int gamesSubmitted = 0;
    std::string key;        // the player key it was given to (base64url); "" before keys
    int64_t issuedUs = 0;   // the moment it was given, finer: a key's oldest goes first
    int64_t dailyDay = -1;  // a daily challenge's ticket: its UTC day (days since 1970)
};

// How many daily tickets a key may take a day.
inline constexpr int64_t kDailyAttempts = 3;

// A key holds at most this many tickets it has not used: taking one more voids the oldest.
inline constexpr int64_t kUnusedTicketsPerKey = 3;

struct Entry {
    int64_t id = 0;
    int64_t rank = 0;
    std::string name;
    int64_t score = 0;
    int64_t frames = 0;
    int64_t verifiedMs = 0;
};

struct NewEntry {
    std::string ticket;
    int game = 0;  // which game of the ticket's run
    std::string name;
    int64_t score = 0;
    int64_t frames = 0;
    int64_t verifiedMs = 0;
    std::string recording;
    std::string key;        // the player key that signed it
    std::string skeleton;   // the name's (NameSkeleton): whose name it is
    int64_t dailyDay = -1;  // a daily game: the day it counts for (its ticket's)
};

// Whose a name is: its key (base64url), or none for a name reserved from before keys.
struct NameHolder {
    std::string name;  // as it was first listed
    std::string key;   // "" when reserved
};

// A player's games, newest first, a page of them; their best with its rank.
struct PlayerGames {
    std::vector<Entry> entries;
    int64_t total = 0;
    std::optional<Entry> best;
};

// What became of an entry the store was asked to list.
struct EntryAdded {
    enum class Outcome {
        Listed,
        GameTaken,  // the ticket no longer has exactly that many games submitted
        NameTaken,  // the name (or one a reader could take for it) is another key's, or reserved
    };
    Outcome outcome = Outcome::Listed;
    int64_t id = 0;         // when listed
    bool reserved = false;  // when taken: it belongs to no key, only the operator frees it

    std::optional<int64_t> Id() const
    {
        return outcome == Outcome::Listed ? std::optional(id) : std::nullopt;
    }
};

// A game of a ticket's run that is listed: the run's frame its game over came at, and
// the recording it was proved with.
struct ListedGame {
    int64_t frames = 0;
    std::string recording;
};

struct Page {
    std::vector<Entry> entries;
    int64_t total = 0;
};

// What the rate limit says of one request.
struct RateAnswer {
    bool allowed = true;
    int64_t retryAfterMs = 0;  // when refused: how long until one more would be allowed
};

// What a committed write survives: `durable` when a power loss cannot take it back;
// `settings` names the database's settings that decide it.
struct Durability {
    bool durable = false;
    std::string settings;
};

class Store {
public:
    virtual ~Store() = default;

    // Stores the ticket and voids its key's unused tickets but the newest
    // kUnusedTicketsPerKey.
    virtual void AddTicket(const Ticket& ticket) = 0;
    virtual std::optional<Ticket> FindTicket(const std::string& id) = 0;
    // Stores the entry and counts the game as submitted, in one transaction, only when
    // the ticket still has exactly `entry.game` games submitted and the entry's name is
    // free or its key's (a free name becomes the key's).
    virtual EntryAdded AddEntry(const NewEntry& entry) = 0;

    // The operator's word on players. Each is kept in the log of actions with its time
    // and reason. A banned key's games are refused; a released name (reserved or owned)
    // is free for the next key that lists under it. False: no such name.
    virtual bool KeyBanned(const std::string& key) = 0;
    virtual void BanKey(const std::string& key, int64_t nowMs, const std::string& reason) = 0;
    virtual bool ReleaseName(const std::string& skeleton, const std::string& name, int64_t nowMs,
                             const std::string& reason) = 0;
    // Game `game` (0 = the first) of the ticket's run, when it is listed.
    virtual std::optional<ListedGame> FindListedGame(const std::string& ticket, int game) = 0;

    // Entries verified at or after `sinceMs`, best first (a tie: the earlier verified).
    virtual Page Best(int64_t sinceMs, int64_t offset, int64_t limit) = 0;
    // The same, one row a player (a key; a reserved name is a player of its own), each
    // their best; ranks count players.
    virtual Page BestPerPlayer(int64_t sinceMs, int64_t offset, int64_t limit) = 0;
    // The daily challenge's table of one day, best first.
    virtual Page BestOfDay(int64_t day, int64_t offset, int64_t limit) = 0;
    virtual std::optional<NameHolder> FindName(const std::string& skeleton) = 0;
    // Every entry ranked in the all-time table.
    virtual PlayerGames GamesOf(const NameHolder& holder, int64_t offset, int64_t limit) = 0;

    // The daily challenge's secret: the one in the database, or `fresh` when there was
    // none (it is then stored, so every server on the database has the same).
    virtual std::string DailySecret(const std::string& fresh) = 0;
    // Counts one daily attempt of the key on `day`; false when it has had kDailyAttempts.
    virtual bool CountDailyAttempt(const std::string& key, int64_t day) = 0;
    virtual std::optional<Entry> FindEntry(int64_t id) = 0;
    // Up to n entries either side of the entry (all time), with the entry.
    virtual std::vector<Entry> Around(const Entry& entry, int64_t n) = 0;
    virtual std::optional<std::string> Recording(int64_t id) = 0;

    // Counts one request of `kind` from `address` at `nowMs` against `perMinute` a minute.
    // Each address and kind has a bucket that holds a minute's requests and fills again
    // at that rate, so no moment (a minute's turn included) lets more than a minute's
    // worth through at once. A refused request takes nothing from the bucket.
    virtual RateAnswer CountRequest(const std::string& address, const std::string& kind,
                                    int64_t nowMs, int64_t perMinute) = 0;

    // Housekeeping in bounded steps, so that no delete holds the database long: each
    // deletes at most `most` rows and returns how many it deleted.
    // Tickets issued before `issuedBeforeMs` that listed no game (a listed game keeps its
    // ticket).
    virtual int64_t ForgetTickets(int64_t issuedBeforeMs, int64_t most) = 0;
    // Rate counts whose bucket is full again at `nowMs`: they hold nothing back.
    virtual int64_t ForgetRateCounts(int64_t nowMs, int64_t most) = 0;

    // What a 201 of this store survives, read from the database.
    virtual Durability CommitDurability() = 0;
};

// "postgresql://..." or "postgres://..." opens PostgreSQL, anything else is a SQLite
// file. Applies the migrations not yet applied. Throws std::runtime_error with one line.
std::unique_ptr<Store> OpenStore(const std::string& where);

}  // namespace scores
