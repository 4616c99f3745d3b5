// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The store in PostgreSQL through libpq: the same schema and queries as SQLite, each
// statement sent with its values as parameters, a small pool of connections.
#include <libpq-fe.h>

#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#include "scores/NameSkeleton.h"
#include "scores/Neighbourhood.h"
#include "scores/OperatorSql.h"
#include "scores/SqlText.h"
#include "scores/Store.h"

namespace scores {
namespace {

// "?1" becomes "$1": the one text of each query serves both databases.
std::string Dollars(const char* sql)
{
    std::string text = sql;
    for (char& c : text) {
        // Turns every question mark, so "WHERE id = ?1" becomes "WHERE id = $1"; a query cannot
        // use one for anything else, not even inside a quoted text.
        if (c == '?') c = '$';
    }
    return text;
}

// Owns one libpq result and clears it once; copying is off because two owners would clear the same
// memory. Values arrive as text, and rows and columns count from 0.
class Result {
public:
    explicit Result(PGresult* result) : result_(result) {}
    ~Result() { PQclear(result_); }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int Rows() const { return PQntuples(result_); }
    // A NULL column reads as an empty text, from which stoll throws, so a query read through here
    // must give a number, with COALESCE where there may be none.
    int64_t Int(int row, int column) const { return std::stoll(PQgetvalue(result_, row, column)); }
    std::string Text(int row, int column) const
    {
        return std::string(PQgetvalue(result_, row, column),
                           static_cast<size_t>(PQgetlength(result_, row, column)));
    }
    // Rows the command touched, which libpq gives as text: "1" after one inserted row, an empty
    // text for commands such as BEGIN, taken as 0.
    int64_t Changed() const
    {
        const char* n = PQcmdTuples(result_);
        return n && *n ? std::stoll(n) : 0;
    }

private:
    PGresult* result_;
};

// One value for a statement, kept as text whatever it was. The constructors are implicit so that a
// braced list can mix numbers and strings, as in {key, nowMs}.
class Param {
public:
    Param(int64_t value) : text_(std::to_string(value)) {}
    Param(const std::string& value) : text_(value) {}
    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Names of the queries a connection has prepared, by their text's address.
using Prepared = std::unordered_map<const char*, std::string>;

// Runs `sql` with its values. Given `prepared`, the query is prepared on its first run on
// this connection and later runs skip its parse and plan (for the reads, which are many
// and short: those took as long as running them).
Result Run(PGconn* db, const char* sql, std::initializer_list<Param> params = {},
           Prepared* prepared = nullptr)
{
    std::vector<const char*> values;
    std::vector<int> lengths;
    for (const Param& p : params) {
        // Text parameters end at a NUL byte: such a value would be cut short, not stored.
        if (p.Text().find('\0') != std::string::npos) {
            throw std::runtime_error("postgresql: a value holds a NUL byte");
        }
        // These pointers look into the Params' own strings, which live until the call to Run ends.
        values.push_back(p.Text().data());
        lengths.push_back(static_cast<int>(p.Text().size()));
    }
    const int count = static_cast<int>(values.size());
    PGresult* result = nullptr;
    if (prepared) {
        // Found by the address of the text, not its content, so a prepared query has to be a
        // constant that stays in place; a text built for one call could share its address with a
        // later, different one.
        auto known = prepared->find(sql);
        if (known == prepared->end()) {
            // Names count up with the map: the first query is korvald_read_0, the next
            // korvald_read_1. Entries are only added, so no name is used twice on a connection,
            // and a failed prepare leaves its number for the next try.
            const std::string name = "korvald_read_" + std::to_string(prepared->size());
            result = PQprepare(db, name.c_str(), Dollars(sql).c_str(), count, nullptr);
            if (PQresultStatus(result) == PGRES_COMMAND_OK) {
                PQclear(result);
                result = nullptr;
                known = prepared->emplace(sql, name).first;
            }
        }
        // A failed prepare still has its error in result and known at the map's end, so the run is
        // skipped and the status check below reports the error.
        if (!result) {
            result = PQexecPrepared(db, known->second.c_str(), count, values.data(), lengths.data(),
                                    nullptr, 0);
        }
    } else {
        // No types are given, so the server infers each from the SQL around it; values go out and
        // come back as text.
        result = PQexecParams(db, Dollars(sql).c_str(), count, nullptr, values.data(),
                              lengths.data(), nullptr, 0);
    }
    // COMMAND_OK is for statements without rows, TUPLES_OK for those with a row set, even an empty
    // one. A null result, as when libpq runs out of memory, reads as a fatal error and throws too.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        std::string message = std::string("postgresql: ") + PQresultErrorMessage(result);
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) {
            message.pop_back();
        }
        PQclear(result);
        throw std::runtime_error(message);
    }
    return Result(result);
}

// The entry's columns, from `first` on.
Entry ReadEntry(const Result& r, int row, int first = 0)
{
    // Five columns in this order: id, name, score, frames, verified time. The rank is not among
    // them; callers that know it set it afterwards.
    Entry e;
    e.id = r.Int(row, first);
    e.name = r.Text(row, first + 1);
    e.score = r.Int(row, first + 2);
    e.frames = r.Int(row, first + 3);
    e.verifiedMs = r.Int(row, first + 4);
    return e;
}

// Each call borrows a connection through a Lease and gives it back at its end, so calls from
// several threads run side by side on connections of their own. Changes that need several
// statements to hold together run between BEGIN and COMMIT; a failure rolls back and the exception
// goes on to the caller.
class PostgresStore : public Store {
public:
    explicit PostgresStore(std::string connection) : connection_(std::move(connection))
    {
        Lease lease(*this);
        Migrate(lease.db);
    }
    ~PostgresStore() override
    {
        for (const Idle& idle : idle_) PQfinish(idle.db);
    }

    void AddTicket(const Ticket& t) override
    {
        Lease lease(*this);
        Run(lease.db, "BEGIN");
        try {
            // One key's tickets are taken one at a time, so that none keeps more than it may.
            Run(lease.db, "SELECT pg_advisory_xact_lock(7305019, hashtext(?1))", {t.key});
            Run(lease.db, sql::kAddTicket,
                {t.id, static_cast<int64_t>(t.seed), t.issuedMs, t.key, t.issuedUs, t.dailyDay});
            // Comes after the insert, so the new ticket is already there when the key's older ones
            // are voided, and under the same lock, which ends with the transaction.
            Run(lease.db, sql::kVoidOldTickets, {t.key, kUnusedTicketsPerKey});
            Run(lease.db, "COMMIT");
        } catch (...) {
            // Sent straight through PQexec, since Run would throw if the rollback failed too, as
            // on a broken connection, and replace the exception being handled.
            PQclear(PQexec(lease.db, "ROLLBACK"));
            throw;
        }
    }

    std::optional<Ticket> FindTicket(const std::string& id) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kFindTicket, {id});
        if (r.Rows() == 0) return std::nullopt;
        return Ticket{id,           static_cast<uint32_t>(r.Int(0, 0)),
                      r.Int(0, 1),  static_cast<int>(r.Int(0, 2)),
                      r.Text(0, 3), 0,
                      r.Int(0, 4)};
    }

    // Claims the game, then the name, then inserts the entry and adds it to the counts, all in one
    // transaction. Leaving early rolls back whatever was claimed before, so a game refused for its
    // name can be sent again under another.
    EntryAdded AddEntry(const NewEntry& e) override
    {
        Lease lease(*this);
        Run(lease.db, "BEGIN");
        try {
            const Result claim =
                Run(lease.db, sql::kClaimGame, {e.ticket, static_cast<int64_t>(e.game)});
            if (claim.Changed() != 1) {
                Run(lease.db, "ROLLBACK");
                return {EntryAdded::Outcome::GameTaken};
            }
            // A key listing the name at the same moment waits here until that one commits
            // or rolls back; the owner read next sees whichever did.
            Run(lease.db, sql::kClaimName, {e.skeleton, e.name, e.key});
            const Result held = Run(lease.db, sql::kNameOwner, {e.skeleton});
            const std::string owner = held.Rows() > 0 ? held.Text(0, 0) : "";
            // The holder is read after the claim, so it may be this key from just now, this key
            // from earlier, or another. An empty owner that differs from the key means no key
            // holds the name, which the last value tells the caller.
            if (owner != e.key) {
                Run(lease.db, "ROLLBACK");
                return {EntryAdded::Outcome::NameTaken, 0, owner.empty()};
            }
            const Result insert =
                Run(lease.db, sql::kAddEntry,
                    {e.ticket, static_cast<int64_t>(e.game), e.name, e.score, e.frames,
                     e.verifiedMs, e.recording, e.version, e.key, e.dailyDay});
            const int64_t id = insert.Int(0, 0);
            Count(lease.db, e.score, e.verifiedMs, true);
            Run(lease.db, "COMMIT");
            return {EntryAdded::Outcome::Listed, id};
        } catch (...) {
            PQclear(PQexec(lease.db, "ROLLBACK"));
            throw;
        }
    }

    bool KeyBanned(const std::string& key) override
    {
        Lease lease(*this);
        return Run(lease.db, sql::kKeyBanned, {key}, &lease.prepared).Rows() > 0;
    }

    void BanKey(const std::string& key, int64_t nowMs, const std::string& reason) override
    {
        Lease lease(*this);
        InTransaction(lease.db, [&] {
            Run(lease.db, sql::kBanKey, {key, nowMs});
            Keep(lease.db, {nowMs, "ban-key", key, reason});
            return true;
        });
    }

    bool ReleaseName(const std::string& skeleton, const std::string& name, int64_t nowMs,
                     const std::string& reason) override
    {
        Lease lease(*this);
        return InTransaction(lease.db, [&] {
            // Nothing released means false: the transaction rolls back and no action is kept.
            if (Run(lease.db, sql::kReleaseName, {skeleton}).Changed() == 0) return false;
            Keep(lease.db, {nowMs, "release-name", name, reason});
            return true;
        });
    }

    std::optional<ListedGame> FindListedGame(const std::string& ticket, int game) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kFindListedGame, {ticket, static_cast<int64_t>(game)});
        if (r.Rows() > 0) return ListedGame{r.Int(0, 0), r.Text(0, 1)};
        const Result hidden =
            Run(lease.db, sql::kFindHiddenGame, {ticket, static_cast<int64_t>(game)});
        if (hidden.Rows() > 0) return ListedGame{hidden.Int(0, 0), hidden.Text(0, 1)};
        return std::nullopt;
    }

    Page Best(int64_t sinceMs, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        Page page;
        const bool all = sinceMs <= 0;
        // The query chosen decides which values it takes: limit and offset over all time, sinceMs
        // before them for a period, and the day as a fourth for the deep query. A prepared query
        // run with another number of values is refused.
        const char* best = sql::BestQuery(sinceMs, offset);
        const Result r = all ? Run(lease.db, best, {limit, offset}, &lease.prepared)
                         : best == sql::kBestPeriodDeep
                             ? Run(lease.db, best, {sinceMs, limit, offset, sinceMs / sql::kDayMs},
                                   &lease.prepared)
                             : Run(lease.db, best, {sinceMs, limit, offset}, &lease.prepared);
        for (int row = 0; row < r.Rows(); ++row) {
            page.entries.push_back(ReadEntry(r, row));
            // With offset 20, the first row is rank 21.
            page.entries.back().rank = offset + 1 + row;
        }
        // The all-time rows carry the total in column 5. With no rows, as for an offset past the
        // end, there is nothing to read it from, and the count is asked for below.
        if (all && r.Rows() > 0) {
            page.total = r.Int(0, 5);
            return page;
        }
        const int64_t firstDay = sql::FirstWholeDay(sinceMs);
        const Result count =
            all ? Run(lease.db, sql::kCountAll, {}, &lease.prepared)
                : Run(lease.db, sql::kCountSince, {sinceMs, firstDay, firstDay * sql::kDayMs},
                      &lease.prepared);
        page.total = count.Int(0, 0);
        return page;
    }

    Page BestPerPlayer(int64_t sinceMs, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        return ReadPage(lease, sql::kBestPerPlayer, sql::kCountPlayers, sinceMs, offset, limit);
    }

    Page BestOfDay(int64_t day, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        return ReadPage(lease, sql::kBestOfDay, sql::kCountDaily, day, offset, limit);
    }

    std::optional<NameHolder> FindName(const std::string& skeleton) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kNameOwner, {skeleton}, &lease.prepared);
        if (r.Rows() == 0) return std::nullopt;
        return NameHolder{r.Text(0, 1), r.Text(0, 0)};
    }

    // Reads the ids, the total and the best id on one lease, then gives that back before FindEntry
    // takes its own for each entry; keeping it would tie up two connections in one call.
    PlayerGames GamesOf(const NameHolder& holder, int64_t offset, int64_t limit) override
    {
        PlayerGames games;
        std::vector<int64_t> ids;
        std::optional<int64_t> best;
        {
            Lease lease(*this);
            const Result page = Run(lease.db, sql::kPlayerGames,
                                    {holder.key, holder.name, limit, offset}, &lease.prepared);
            for (int row = 0; row < page.Rows(); ++row) ids.push_back(page.Int(row, 0));
            games.total =
                Run(lease.db, sql::kPlayerCount, {holder.key, holder.name}, &lease.prepared)
                    .Int(0, 0);
            const Result top =
                Run(lease.db, sql::kPlayerBest, {holder.key, holder.name}, &lease.prepared);
            if (top.Rows() > 0) best = top.Int(0, 0);
        }
        for (const int64_t id : ids) {
            // An entry hidden since its id was read is no longer found and is left out.
            if (auto entry = FindEntry(id)) games.entries.push_back(std::move(*entry));
        }
        if (best) games.best = FindEntry(*best);
        return games;
    }

    // Returns what the table holds after the first statement, not the argument, as the two can
    // differ when a secret was already kept.
    std::string DailySecret(const std::string& fresh) override
    {
        Lease lease(*this);
        Run(lease.db, sql::kMakeDailySecret, {fresh});
        const Result r = Run(lease.db, sql::kDailySecret);
        if (r.Rows() == 0) throw std::runtime_error("postgresql: the daily secret cannot be read");
        return r.Text(0, 0);
    }

    bool CountDailyAttempt(const std::string& key, int64_t day) override
    {
        Lease lease(*this);
        return Run(lease.db, sql::kCountAttempt, {key, day, kDailyAttempts}).Rows() > 0;
    }

    std::optional<Entry> FindEntry(int64_t id) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kFindEntry, {id}, &lease.prepared);
        if (r.Rows() == 0) return std::nullopt;
        Entry e = ReadEntry(r, 0);
        // Column 5 is the number of entries ahead, so 0 ahead is rank 1.
        e.rank = r.Int(0, 5) + 1;
        return e;
    }

    // Fills each side from the tied entries first, then from the scores beyond while places
    // remain: with n 5 and two better ties, up to three more come from kHigher.
    std::vector<Entry> Around(const Entry& entry, int64_t n) override
    {
        Lease lease(*this);
        std::vector<Entry> sides[2];  // better, worse: nearest first
        const Result tied = Run(lease.db, sql::kTied, {entry.score, entry.verifiedMs, entry.id, n},
                                &lease.prepared);
        for (int row = 0; row < tied.Rows(); ++row) {
            // Column 0 says the side, 0 for better and anything else for worse, so the entry
            // itself starts at column 1.
            sides[tied.Int(row, 0) != 0].push_back(ReadEntry(tied, row, 1));
        }
        const char* beyond[2] = {sql::kHigher, sql::kLower};
        for (int side = 0; side < 2; ++side) {
            const auto missing = n - static_cast<int64_t>(sides[side].size());
            if (missing <= 0) continue;
            const Result next =
                Run(lease.db, beyond[side], {entry.score, missing}, &lease.prepared);
            for (int row = 0; row < next.Rows(); ++row) sides[side].push_back(ReadEntry(next, row));
        }
        return Neighbourhood(entry, sides[0], sides[1]);
    }

    std::optional<std::string> Recording(int64_t id) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kRecording, {id});
        if (r.Rows() == 0) return std::nullopt;
        return r.Text(0, 0);
    }

    RateAnswer CountRequest(const std::string& address, const std::string& kind, int64_t nowMs,
                            int64_t perMinute) override
    {
        Lease lease(*this);
        // The rate statement works in microseconds, while callers pass milliseconds: 1500 ms
        // becomes 1500000.
        const int64_t nowUs = nowMs * 1000;
        const int64_t stepUs = sql::RateStepUs(perMinute);
        const Result r = Run(lease.db, sql::kCountRequest,
                             {address, kind, nowUs, stepUs, sql::kRateWindowUs}, &lease.prepared);
        RateAnswer answer;
        answer.allowed = r.Int(0, 1) != 0;
        if (!answer.allowed) answer.retryAfterMs = sql::RateRetryMs(r.Int(0, 0), nowUs, stepUs);
        return answer;
    }

    int64_t ForgetTickets(int64_t issuedBeforeMs, int64_t most) override
    {
        Lease lease(*this);
        return Run(lease.db, sql::kForgetTickets, {issuedBeforeMs, most}).Changed();
    }

    int64_t ForgetRateCounts(int64_t nowMs, int64_t most) override
    {
        Lease lease(*this);
        return Run(lease.db, sql::kForgetRateCounts, {nowMs * 1000, most}).Changed();
    }

    Durability CommitDurability() override
    {
        Lease lease(*this);
        const std::string commit = Run(lease.db, "SHOW synchronous_commit").Text(0, 0);
        const std::string fsync = Run(lease.db, "SHOW fsync").Text(0, 0);
        // Every setting of synchronous_commit but off waits at least for the local disk, but that
        // wait means little when fsync is off, so both are checked.
        return {commit != "off" && fsync == "on",
                "synchronous_commit=" + commit + ", fsync=" + fsync};
    }

    bool Hide(int64_t id, const AdminAction& action) override
    {
        return Move(id, action, sql::kCopyToHidden, sql::kDeleteListed, false);
    }

    bool Unhide(int64_t id, const AdminAction& action) override
    {
        return Move(id, action, sql::kCopyToListed, sql::kDeleteHidden, true);
    }

    void KeepAction(const AdminAction& action) override
    {
        Lease lease(*this);
        Keep(lease.db, action);
    }

    std::vector<AdminAction> RecentActions(int64_t most) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kRecentActions, {most});
        std::vector<AdminAction> actions;
        for (int row = 0; row < r.Rows(); ++row) {
            actions.push_back({r.Int(row, 0), r.Text(row, 1), r.Text(row, 2), r.Text(row, 3)});
        }
        return actions;
    }

    std::vector<EntryRecord> RecentEntries(int64_t most,
                                           const std::optional<std::string>& name) override
    {
        Lease lease(*this);
        // Without a name, ?2 is 0 and lets every row through; ?3 still needs a value bound, but
        // the condition no longer depends on it.
        const Result r =
            Run(lease.db, sql::kRecentEntries, {most, int64_t{name ? 1 : 0}, name.value_or("")});
        std::vector<EntryRecord> entries;
        for (int row = 0; row < r.Rows(); ++row) {
            entries.push_back({r.Int(row, 0), r.Text(row, 1), r.Int(row, 2), r.Int(row, 3),
                               r.Int(row, 4), r.Int(row, 5) != 0});
        }
        return entries;
    }

    // Pages by id rather than by offset: a caller passes the last id it got to go on, and entries
    // hidden meanwhile shift nothing.
    std::vector<CheckedEntry> ListedAfter(int64_t afterId, int64_t most) override
    {
        Lease lease(*this);
        const Result r = Run(lease.db, sql::kListedAfter, {afterId, most});
        std::vector<CheckedEntry> entries;
        for (int row = 0; row < r.Rows(); ++row) {
            entries.push_back({r.Int(row, 0), static_cast<int>(r.Int(row, 1)), r.Text(row, 2),
                               r.Int(row, 3), r.Int(row, 4), r.Text(row, 5), r.Text(row, 6)});
        }
        return entries;
    }

    void Ping() override
    {
        Lease lease(*this);
        if (Run(lease.db, sql::kCountAll).Rows() != 1) {
            throw std::runtime_error("postgresql: the table has no count");
        }
    }

private:
    // Runs on the caller's connection, so inside a transaction the record commits with the change
    // it describes.
    static void Keep(PGconn* db, const AdminAction& a)
    {
        Run(db, sql::kKeepAction, {a.atMs, a.action, a.target, a.reason});
    }

    // Adds the entry to every kept count, or takes it out of them.
    static void Count(PGconn* db, int64_t score, int64_t verifiedMs, bool add)
    {
        // Must run inside the caller's transaction: a failure halfway would otherwise leave some
        // counts changed and others not.
        for (const sql::KeptCount& count : sql::kKeptCounts) {
            const auto bound = [&](const char* text) {
                // Binds as many values as the count has keys: two for a day and band, one for a
                // score, none for the total. key2 is tested first, since a count that has it has
                // key as well.
                if (count.key2) {
                    Run(db, text, {count.key(score, verifiedMs), count.key2(score, verifiedMs)});
                } else if (count.key) {
                    Run(db, text, {count.key(score, verifiedMs)});
                } else {
                    Run(db, text);
                }
            };
            bound(add ? count.add : count.take);
            // The drop matches only n <= 0, so it has to follow the take: a count of 1 goes to 0
            // and its row is deleted, a count of 2 goes to 1 and stays.
            if (!add && count.drop) bound(count.drop);
        }
    }

    // Moves an entry between the listed and the hidden, whole, with its counts and the
    // action, in one transaction.
    bool Move(int64_t id, const AdminAction& action, const char* copy, const char* remove,
              bool listing)
    {
        Lease lease(*this);
        Run(lease.db, "BEGIN");
        try {
            // Only hiding has a second value, the time for hidden_ms; kCopyToListed uses ?1 alone.
            const Result copied =
                listing ? Run(lease.db, copy, {id}) : Run(lease.db, copy, {id, action.atMs});
            if (copied.Rows() == 0) {
                Run(lease.db, "ROLLBACK");
                return false;
            }
            // Deletes after the copy, as the copy reads this row. The delete gives back score and
            // time, from which Count works out the same keys as when the entry was added.
            const Result removed = Run(lease.db, remove, {id});
            const int64_t score = removed.Int(0, 0);
            const int64_t verifiedMs = removed.Int(0, 1);
            Count(lease.db, score, verifiedMs, listing);
            Keep(lease.db, action);
            Run(lease.db, "COMMIT");
            return true;
        } catch (...) {
            PQclear(PQexec(lease.db, "ROLLBACK"));
            throw;
        }
    }

    // Runs `work` in a transaction, committed when it returns true.
    template <class Work>
    static bool InTransaction(PGconn* db, Work work)
    {
        Run(db, "BEGIN");
        try {
            // False undoes work's statements and is handed on to the caller; an exception undoes
            // them too but is thrown on.
            const bool keep = work();
            Run(db, keep ? "COMMIT" : "ROLLBACK");
            return keep;
        } catch (...) {
            PQclear(PQexec(db, "ROLLBACK"));
            throw;
        }
    }

    // A page of `query` (?1 its condition, ?2 the limit, ?3 the offset) and its size.
    template <class Held>
    static Page ReadPage(Held& lease, const char* query, const char* count, int64_t condition,
                         int64_t offset, int64_t limit)
    {
        Page page;
        const Result r = Run(lease.db, query, {condition, limit, offset}, &lease.prepared);
        for (int row = 0; row < r.Rows(); ++row) {
            page.entries.push_back(ReadEntry(r, row));
            page.entries.back().rank = offset + 1 + row;
        }
        // The count takes the same condition without limit and offset, so total is the size of the
        // whole list, not of this page.
        page.total = Run(lease.db, count, {condition}, &lease.prepared).Int(0, 0);
        return page;
    }

    // The names listed before keys belong to no key: nobody may take one.
    static void ReserveListedNames(PGconn* db)
    {
        const Result names = Run(db, sql::kListedNames);
        for (int row = 0; row < names.Rows(); ++row) {
            const std::string name = names.Text(row, 0);
            // A name without a skeleton is reserved under itself rather than skipped.
            Run(db, sql::kReserveName, {NameSkeleton(name).value_or(name), name});
        }
    }

    // Holds one connection for the length of a scope, with the names of its prepared queries,
    // which exist only in that connection's session and so travel with it. Two leases held at once
    // are two connections.
    struct Lease {
        explicit Lease(PostgresStore& store) : store(store)
        {
            {
                // The lock covers the pool alone; connecting happens after it is released, so a
                // slow connect holds up no other call. Ten calls at once on an empty pool open ten
                // connections.
                std::lock_guard lock(store.mutex_);
                if (!store.idle_.empty()) {
                    db = store.idle_.back().db;
                    prepared = std::move(store.idle_.back().prepared);
                    store.idle_.pop_back();
                }
            }
            if (!db) db = store.Connect();
        }
        ~Lease()
        {
            // A connection that broke is dropped (its prepared queries with it); the next
            // call opens a new one.
            if (PQstatus(db) != CONNECTION_OK) {
                PQfinish(db);
                return;
            }
            std::lock_guard lock(store.mutex_);
            store.idle_.push_back({db, std::move(prepared)});
        }
        PostgresStore& store;
        PGconn* db = nullptr;
        Prepared prepared;
    };
    // A connection at rest, with the names prepared on it. Without them Run would prepare
    // korvald_read_0 again on a session that already has it, which PostgreSQL refuses.
    struct Idle {
        PGconn* db;
        Prepared prepared;
    };

    PGconn* Connect()
    {
        // PQconnectdb gives back an object even when connecting fails; the message is copied out
        // of it before PQfinish frees it.
        PGconn* db = PQconnectdb(connection_.c_str());
        if (PQstatus(db) != CONNECTION_OK) {
            std::string message =
                std::string("cannot connect to PostgreSQL: ") + PQerrorMessage(db);
            while (!message.empty() && message.back() == '\n') message.pop_back();
            PQfinish(db);
            throw std::runtime_error(message);
        }
        PQclear(PQexec(db, "SET client_min_messages = warning"));
        // A 201 promises the entry survives a power loss: a commit waits for its WAL to
        // reach the disk. Whatever turned that off for this database, role or connection
        // is overruled for ours; a stronger setting (a standby's too) is kept.
        try {
            if (Run(db, "SHOW synchronous_commit").Text(0, 0) == "off") {
                Run(db, "SET synchronous_commit = on");
            }
        } catch (...) {
            PQfinish(db);
            throw;
        }
        return db;
    }

    void Migrate(PGconn* db)
    {
        Run(db, "BEGIN");
        try {
            // Servers starting at once take turns; each applies what is still missing.
            Run(db, "SELECT pg_advisory_xact_lock(7305018)");
            Run(db, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
            const Result r = Run(db, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
            const int64_t applied = r.Int(0, 0);
            for (const sql::Migration& m : sql::kPostgresMigrations) {
                // Versions must rise along the list: with 3 applied, 1 to 3 are skipped and 4 and
                // 5 run. One added later below the highest applied would never run there.
                if (m.version <= applied) continue;
                // PQexec, unlike the calls in Run, takes several statements in one text and leaves
                // question marks alone. It answers for the last one run, so a migration has to end
                // in a statement without rows.
                PGresult* done = PQexec(db, m.sql);
                const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
                const std::string message = PQresultErrorMessage(done);
                PQclear(done);
                if (!ok) throw std::runtime_error("postgresql: migration failed: " + message);
                // Done in the migration's own transaction and before the version is recorded, so a
                // failure leaves neither the names nor the version.
                if (m.version == sql::kReserveNamesAt) ReserveListedNames(db);
                Run(db, "INSERT INTO schema_migrations (version) VALUES (?1)", {m.version});
            }
            Run(db, "COMMIT");
        } catch (...) {
            PQclear(PQexec(db, "ROLLBACK"));
            throw;
        }
    }

    std::string connection_;
    std::mutex mutex_;
    // Holds only connections that are not on lease; leases touch it under mutex_.
    std::vector<Idle> idle_;
};

}  // namespace

// Connects and migrates before returning, so an unreachable server or a failed migration throws
// here.
std::unique_ptr<Store> OpenPostgresStore(const std::string& connection)
{
    return std::make_unique<PostgresStore>(connection);
}

}  // namespace scores
