// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The store in one SQLite file: WAL, a small pool of connections (one per request at a
// time), every statement prepared with its values bound.
#include <sqlite3.h>

#include <memory>
#include <mutex>
#include <stdexcept>
#include <unordered_map>

#include "scores/NameSkeleton.h"
#include "scores/Neighbourhood.h"
#include "scores/OperatorSql.h"
#include "scores/SqlText.h"
#include "scores/Store.h"

namespace scores {
namespace {

// A connection with the statements it has prepared, by their text's address: a query is
// parsed and planned once per connection, not on every call (the reads are many and
// short, and preparing one took as long as running it).
struct Connection {
    explicit Connection(sqlite3* db) : db(db) {}
    ~Connection()
    {
        for (auto& [text, stmt] : prepared) sqlite3_finalize(stmt);
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* db;
    std::unordered_map<const char*, sqlite3_stmt*> prepared;
    bool synced = true;  // commits wait for the disk (synchronous=FULL)
};

// One use of a prepared statement: reset, its values cleared, when it goes. `sql` is one
// of the program's constant texts (it keys the connection's statements).
class Statement {
public:
    Statement(Connection& connection, const char* sql) : db_(connection.db)
    {
        sqlite3_stmt*& known = connection.prepared[sql];
        if (!known && sqlite3_prepare_v2(db_, sql, -1, &known, nullptr) != SQLITE_OK) {
            connection.prepared.erase(sql);
            Fail();
        }
        stmt_ = known;
    }
    ~Statement()
    {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters count from 1, columns from 0. Returning *this lets a temporary Statement be bound
    // and stepped in one expression, at whose end it is finalised.
    Statement& Bind(int i, int64_t value)
    {
        if (sqlite3_bind_int64(stmt_, i, value) != SQLITE_OK) Fail();
        return *this;
    }
    Statement& Bind(int i, const std::string& value)
    {
        // Passing the size keeps text with a NUL byte whole, and SQLITE_TRANSIENT makes SQLite
        // copy it, so the caller's string need not outlive this call.
        if (sqlite3_bind_text(stmt_, i, value.data(), static_cast<int>(value.size()),
                              SQLITE_TRANSIENT) != SQLITE_OK) {
            Fail();
        }
        return *this;
    }
    // True while there is a row.
    bool Step()
    {
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) Fail();
        return false;
    }
    int64_t Int(int column) { return sqlite3_column_int64(stmt_, column); }
    std::string Text(int column)
    {
        // The text is fetched before its length, since fetching may convert the value and change
        // the byte count. A NULL column becomes an empty string.
        const auto* text = sqlite3_column_text(stmt_, column);
        return text ? std::string(reinterpret_cast<const char*>(text),
                                  static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }

private:
    [[noreturn]] void Fail()
    {
        throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
    }
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql)
{
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::string message = std::string("sqlite: ") + (error ? error : "failed");
        sqlite3_free(error);
        throw std::runtime_error(message);
    }
}

void Configure(sqlite3* db)
{
    sqlite3_busy_timeout(db, 10000);
    // FULL: in WAL, each commit is synced before it returns, so a 201 survives a power
    // loss (NORMAL syncs only at checkpoints, and the last commits can be lost).
    Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;");
    // Pages read through a mapping of the file, not copied by a system call each into
    // every connection's own cache: the readers share the system's cache of the file.
    Exec(db, "PRAGMA mmap_size=1073741824;");
}

// For the time of one write that need not survive a power loss (a rate count, the
// sweep's deletes): its commit does not wait for the disk, which spares every ticket and
// submission a second sync. The next commit that waits takes it to the disk too (the log
// is written in order). A connection that cannot be made to wait again is not pooled.
class UnsyncedWrite {
public:
    explicit UnsyncedWrite(Connection& connection) : connection_(connection)
    {
        Exec(connection_.db, "PRAGMA synchronous=NORMAL");
        connection_.synced = false;
    }
    ~UnsyncedWrite()
    {
        if (sqlite3_exec(connection_.db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) ==
            SQLITE_OK) {
            connection_.synced = true;
        }
    }
    UnsyncedWrite(const UnsyncedWrite&) = delete;
    UnsyncedWrite& operator=(const UnsyncedWrite&) = delete;

private:
    Connection& connection_;
};

// SQLite's memory statistics take one process-wide lock on every allocation, which
// serialises the readers of every connection; nothing here reads them. It has to be said
// before SQLite starts up; where something started it already, the statistics stay.
void TurnOffMemoryStatistics()
{
    static std::once_flag once;
    std::call_once(once, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
}

sqlite3* Open(const std::string& path)
{
    TurnOffMemoryStatistics();
    sqlite3* db = nullptr;
    const int rc =
        sqlite3_open_v2(path.c_str(), &db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        std::string message =
            "cannot open the database " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
        sqlite3_close(db);
        throw std::runtime_error(message);
    }
    try {
        Configure(db);
    } catch (...) {
        sqlite3_close(db);
        throw;
    }
    return db;
}

// The entry's columns, from `first` on.
Entry ReadEntry(Statement& s, int first = 0)
{
    Entry e;
    e.id = s.Int(first);
    e.name = s.Text(first + 1);
    e.score = s.Int(first + 2);
    e.frames = s.Int(first + 3);
    e.verifiedMs = s.Int(first + 4);
    return e;
}

class SqliteStore : public Store {
public:
    explicit SqliteStore(std::string path) : path_(std::move(path))
    {
        Lease lease(*this);
        Migrate(lease.connection());
    }

    void AddTicket(const Ticket& t) override
    {
        Lease lease(*this);
        Transaction transaction(lease.db);
        Statement(lease.connection(), sql::kAddTicket)
            .Bind(1, t.id)
            .Bind(2, static_cast<int64_t>(t.seed))
            .Bind(3, t.issuedMs)
            .Bind(4, t.key)
            .Bind(5, t.issuedUs)
            .Bind(6, t.dailyDay)
            .Step();
        Statement(lease.connection(), sql::kVoidOldTickets)
            .Bind(1, t.key)
            .Bind(2, kUnusedTicketsPerKey)
            .Step();
        transaction.Commit();
    }

    std::optional<Ticket> FindTicket(const std::string& id) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kFindTicket);
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        return Ticket{id,        static_cast<uint32_t>(s.Int(0)),
                      s.Int(1),  static_cast<int>(s.Int(2)),
                      s.Text(3), 0,
                      s.Int(4)};
    }

    EntryAdded AddEntry(const NewEntry& e) override
    {
        Lease lease(*this);
        Exec(lease.db, "BEGIN IMMEDIATE");
        try {
            int64_t id = 0;
            {
                Statement claim(lease.connection(), sql::kClaimGame);
                claim.Bind(1, e.ticket).Bind(2, e.game);
                claim.Step();
                if (sqlite3_changes(lease.db) != 1) {
                    Exec(lease.db, "ROLLBACK");
                    return {EntryAdded::Outcome::GameTaken};
                }
                Statement(lease.connection(), sql::kClaimName)
                    .Bind(1, e.skeleton)
                    .Bind(2, e.name)
                    .Bind(3, e.key)
                    .Step();
                std::string owner;
                {
                    Statement held(lease.connection(), sql::kNameOwner);
                    held.Bind(1, e.skeleton);
                    if (held.Step()) owner = held.Text(0);
                }
                if (owner != e.key) {
                    Exec(lease.db, "ROLLBACK");
                    return {EntryAdded::Outcome::NameTaken, 0, owner.empty()};
                }
                Statement insert(lease.connection(), sql::kAddEntry);
                insert.Bind(1, e.ticket)
                    .Bind(2, e.game)
                    .Bind(3, e.name)
                    .Bind(4, e.score)
                    .Bind(5, e.frames)
                    .Bind(6, e.verifiedMs)
                    .Bind(7, e.recording)
                    .Bind(8, e.version)
                    .Bind(9, e.key)
                    .Bind(10, e.dailyDay);
                if (insert.Step()) id = insert.Int(0);
                while (insert.Step()) {
                }
            }
            Count(lease.connection(), e.score, e.verifiedMs, true);
            Exec(lease.db, "COMMIT");
            return {EntryAdded::Outcome::Listed, id};
        } catch (...) {
            sqlite3_exec(lease.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    bool KeyBanned(const std::string& key) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kKeyBanned);
        s.Bind(1, key);
        return s.Step();
    }

    void BanKey(const std::string& key, int64_t nowMs, const std::string& reason) override
    {
        Lease lease(*this);
        Transaction transaction(lease.db);
        Statement(lease.connection(), sql::kBanKey).Bind(1, key).Bind(2, nowMs).Step();
        Keep(lease.connection(), {nowMs, "ban-key", key, reason});
        transaction.Commit();
    }

    bool ReleaseName(const std::string& skeleton, const std::string& name, int64_t nowMs,
                     const std::string& reason) override
    {
        Lease lease(*this);
        Transaction transaction(lease.db);
        Statement(lease.connection(), sql::kReleaseName).Bind(1, skeleton).Step();
        if (sqlite3_changes(lease.db) == 0) return false;
        Keep(lease.connection(), {nowMs, "release-name", name, reason});
        transaction.Commit();
        return true;
    }

    std::optional<ListedGame> FindListedGame(const std::string& ticket, int game) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kFindListedGame);
        s.Bind(1, ticket).Bind(2, game);
        if (s.Step()) return ListedGame{s.Int(0), s.Text(1)};
        Statement hidden(lease.connection(), sql::kFindHiddenGame);
        hidden.Bind(1, ticket).Bind(2, game);
        if (hidden.Step()) return ListedGame{hidden.Int(0), hidden.Text(1)};
        return std::nullopt;
    }

    Page Best(int64_t sinceMs, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        return ReadBest(lease.connection(), sinceMs, offset, limit);
    }

    Page BestPerPlayer(int64_t sinceMs, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        return ReadPage(lease.connection(), sql::kBestPerPlayer, sql::kCountPlayers, sinceMs,
                        offset, limit);
    }

    Page BestOfDay(int64_t day, int64_t offset, int64_t limit) override
    {
        Lease lease(*this);
        return ReadPage(lease.connection(), sql::kBestOfDay, sql::kCountDaily, day, offset, limit);
    }

    std::optional<NameHolder> FindName(const std::string& skeleton) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kNameOwner);
        s.Bind(1, skeleton);
        if (!s.Step()) return std::nullopt;
        return NameHolder{s.Text(1), s.Text(0)};
    }

    PlayerGames GamesOf(const NameHolder& holder, int64_t offset, int64_t limit) override
    {
        PlayerGames games;
        std::vector<int64_t> ids;
        std::optional<int64_t> best;
        {
            Lease lease(*this);
            Statement page(lease.connection(), sql::kPlayerGames);
            page.Bind(1, holder.key).Bind(2, holder.name).Bind(3, limit).Bind(4, offset);
            while (page.Step()) ids.push_back(page.Int(0));
            Statement count(lease.connection(), sql::kPlayerCount);
            count.Bind(1, holder.key).Bind(2, holder.name);
            if (count.Step()) games.total = count.Int(0);
            Statement top(lease.connection(), sql::kPlayerBest);
            top.Bind(1, holder.key).Bind(2, holder.name);
            if (top.Step()) best = top.Int(0);
        }
        for (const int64_t id : ids) {
            if (auto entry = FindEntry(id)) games.entries.push_back(std::move(*entry));
        }
        if (best) games.best = FindEntry(*best);
        return games;
    }

    std::string DailySecret(const std::string& fresh) override
    {
        Lease lease(*this);
        Statement(lease.connection(), sql::kMakeDailySecret).Bind(1, fresh).Step();
        Statement s(lease.connection(), sql::kDailySecret);
        if (!s.Step()) throw std::runtime_error("sqlite: the daily secret cannot be read");
        return s.Text(0);
    }

    bool CountDailyAttempt(const std::string& key, int64_t day) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kCountAttempt);
        s.Bind(1, key).Bind(2, day).Bind(3, kDailyAttempts);
        const bool counted = s.Step();
        while (s.Step()) {
        }
        return counted;
    }

    std::optional<Entry> FindEntry(int64_t id) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kFindEntry);
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        Entry e = ReadEntry(s);
        e.rank = s.Int(5) + 1;
        return e;
    }

    std::vector<Entry> Around(const Entry& entry, int64_t n) override
    {
        Lease lease(*this);
        std::vector<Entry> sides[2];  // better, worse: nearest first
        {
            Statement tied(lease.connection(), sql::kTied);
            tied.Bind(1, entry.score).Bind(2, entry.verifiedMs).Bind(3, entry.id).Bind(4, n);
            while (tied.Step()) sides[tied.Int(0) != 0].push_back(ReadEntry(tied, 1));
        }
        const char* beyond[2] = {sql::kHigher, sql::kLower};
        for (int side = 0; side < 2; ++side) {
            const auto missing = n - static_cast<int64_t>(sides[side].size());
            if (missing <= 0) continue;
            Statement next(lease.connection(), beyond[side]);
            next.Bind(1, entry.score).Bind(2, missing);
            while (next.Step()) sides[side].push_back(ReadEntry(next));
        }
        return Neighbourhood(entry, sides[0], sides[1]);
    }

    std::optional<std::string> Recording(int64_t id) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kRecording);
        s.Bind(1, id);
        if (!s.Step()) return std::nullopt;
        return s.Text(0);
    }

    RateAnswer CountRequest(const std::string& address, const std::string& kind, int64_t nowMs,
                            int64_t perMinute) override
    {
        Lease lease(*this);
        UnsyncedWrite unsynced(lease.connection());
        const int64_t nowUs = nowMs * 1000;
        const int64_t stepUs = sql::RateStepUs(perMinute);
        Statement s(lease.connection(), sql::kCountRequest);
        s.Bind(1, address).Bind(2, kind).Bind(3, nowUs).Bind(4, stepUs).Bind(5, sql::kRateWindowUs);
        RateAnswer answer;
        if (s.Step()) {
            answer.allowed = s.Int(1) != 0;
            if (!answer.allowed) answer.retryAfterMs = sql::RateRetryMs(s.Int(0), nowUs, stepUs);
        }
        while (s.Step()) {
        }
        return answer;
    }

    int64_t ForgetTickets(int64_t issuedBeforeMs, int64_t most) override
    {
        return Delete(sql::kForgetTickets, issuedBeforeMs, most);
    }

    int64_t ForgetRateCounts(int64_t nowMs, int64_t most) override
    {
        return Delete(sql::kForgetRateCounts, nowMs * 1000, most);
    }

    Durability CommitDurability() override
    {
        Lease lease(*this);
        Statement journal(lease.connection(), "PRAGMA journal_mode");
        const std::string mode = journal.Step() ? journal.Text(0) : "";
        Statement sync(lease.connection(), "PRAGMA synchronous");
        const int64_t level = sync.Step() ? sync.Int(0) : 0;
        static constexpr const char* kLevels[] = {"OFF", "NORMAL", "FULL", "EXTRA"};
        const std::string name = level >= 0 && level < 4 ? kLevels[level] : std::to_string(level);
        // In WAL, FULL and EXTRA sync every commit; in a rollback journal NORMAL does too,
        // but the store always asks for WAL.
        return {mode == "wal" && level >= 2, "journal_mode=" + mode + ", synchronous=" + name};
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
        Keep(lease.connection(), action);
    }

    std::vector<AdminAction> RecentActions(int64_t most) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kRecentActions);
        s.Bind(1, most);
        std::vector<AdminAction> actions;
        while (s.Step()) actions.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3)});
        return actions;
    }

    std::vector<EntryRecord> RecentEntries(int64_t most,
                                           const std::optional<std::string>& name) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kRecentEntries);
        s.Bind(1, most).Bind(2, int64_t{name ? 1 : 0}).Bind(3, name.value_or(""));
        std::vector<EntryRecord> entries;
        while (s.Step()) {
            entries.push_back({s.Int(0), s.Text(1), s.Int(2), s.Int(3), s.Int(4), s.Int(5) != 0});
        }
        return entries;
    }

    std::vector<CheckedEntry> ListedAfter(int64_t afterId, int64_t most) override
    {
        Lease lease(*this);
        Statement s(lease.connection(), sql::kListedAfter);
        s.Bind(1, afterId).Bind(2, most);
        std::vector<CheckedEntry> entries;
        while (s.Step()) {
            entries.push_back({s.Int(0), static_cast<int>(s.Int(1)), s.Text(2), s.Int(3), s.Int(4),
                               s.Text(5), s.Text(6)});
        }
        return entries;
    }

    // A connection of its own, opened read-only and never created: a pooled one would go
    // on reading a file deleted or replaced under it, and a new one of the pool would make
    // an empty database where the file went missing.
    void Ping() override
    {
        sqlite3* db = nullptr;
        const int rc = sqlite3_open_v2(path_.c_str(), &db,
                                       SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        Connection connection(db);  // closes it, opened or not
        if (rc != SQLITE_OK) {
            throw std::runtime_error("cannot open the database " + path_ + ": " +
                                     (db ? sqlite3_errmsg(db) : "out of memory"));
        }
        sqlite3_busy_timeout(db, 2000);
        // The kept count: one row, there once the tables are.
        Statement s(connection, sql::kCountAll);
        if (!s.Step()) throw std::runtime_error("the database " + path_ + " has no count");
    }

private:
    static void Keep(Connection& db, const AdminAction& a)
    {
        Statement(db, sql::kKeepAction)
            .Bind(1, a.atMs)
            .Bind(2, a.action)
            .Bind(3, a.target)
            .Bind(4, a.reason)
            .Step();
    }

    // Adds the entry to every kept count, or takes it out of them.
    static void Count(Connection& db, int64_t score, int64_t verifiedMs, bool add)
    {
        for (const sql::KeptCount& count : sql::kKeptCounts) {
            const auto bound = [&](const char* text) {
                Statement s(db, text);
                if (count.key) s.Bind(1, count.key(score, verifiedMs));
                if (count.key2) s.Bind(2, count.key2(score, verifiedMs));
                s.Step();
            };
            bound(add ? count.add : count.take);
            if (!add && count.drop) bound(count.drop);
        }
    }

    // Moves an entry between the listed and the hidden, whole, with its counts and the
    // action, in one transaction.
    bool Move(int64_t id, const AdminAction& action, const char* copy, const char* remove,
              bool listing)
    {
        Lease lease(*this);
        Exec(lease.db, "BEGIN IMMEDIATE");
        try {
            int64_t score = 0, verifiedMs = 0;
            {
                Statement copied(lease.connection(), copy);
                copied.Bind(1, id);
                if (!listing) copied.Bind(2, action.atMs);
                if (!copied.Step()) {
                    Exec(lease.db, "ROLLBACK");
                    return false;
                }
                while (copied.Step()) {
                }
                Statement removed(lease.connection(), remove);
                removed.Bind(1, id);
                if (removed.Step()) {
                    score = removed.Int(0);
                    verifiedMs = removed.Int(1);
                }
                while (removed.Step()) {
                }
            }
            Count(lease.connection(), score, verifiedMs, listing);
            Keep(lease.connection(), action);
            Exec(lease.db, "COMMIT");
            return true;
        } catch (...) {
            sqlite3_exec(lease.db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    // A write transaction that rolls back unless committed.
    class Transaction {
    public:
        explicit Transaction(sqlite3* db) : db_(db) { Exec(db_, "BEGIN IMMEDIATE"); }
        ~Transaction()
        {
            if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit()
        {
            Exec(db_, "COMMIT");
            done_ = true;
        }

    private:
        sqlite3* db_;
        bool done_ = false;
    };

    // The names listed before keys belong to no key: nobody may take one.
    static void ReserveListedNames(Connection& db)
    {
        std::vector<std::string> names;
        {
            Statement s(db, sql::kListedNames);
            while (s.Step()) names.push_back(s.Text(0));
        }
        for (const std::string& name : names) {
            Statement(db, sql::kReserveName)
                .Bind(1, NameSkeleton(name).value_or(name))
                .Bind(2, name)
                .Step();
        }
    }

    int64_t Delete(const char* sql, int64_t before, int64_t most)
    {
        Lease lease(*this);
        UnsyncedWrite unsynced(lease.connection());
        Statement(lease.connection(), sql).Bind(1, before).Bind(2, most).Step();
        return sqlite3_changes(lease.db);
    }

    // A page of `query` (?1 its condition, ?2 the limit, ?3 the offset) and its size.
    static Page ReadPage(Connection& db, const char* query, const char* count, int64_t condition,
                         int64_t offset, int64_t limit)
    {
        Page page;
        Statement s(db, query);
        s.Bind(1, condition).Bind(2, limit).Bind(3, offset);
        for (int64_t rank = offset + 1; s.Step(); ++rank) {
            page.entries.push_back(ReadEntry(s));
            page.entries.back().rank = rank;
        }
        Statement total(db, count);
        total.Bind(1, condition);
        if (total.Step()) page.total = total.Int(0);
        return page;
    }

    static Page ReadBest(Connection& db, int64_t sinceMs, int64_t offset, int64_t limit)
    {
        Page page;
        const bool all = sinceMs <= 0;
        const char* query = sql::BestQuery(sinceMs, offset);
        Statement s(db, query);
        if (all) {
            s.Bind(1, limit).Bind(2, offset);
        } else {
            s.Bind(1, sinceMs).Bind(2, limit).Bind(3, offset);
            if (query == sql::kBestPeriodDeep) s.Bind(4, sinceMs / sql::kDayMs);
        }
        for (int64_t rank = offset + 1; s.Step(); ++rank) {
            page.entries.push_back(ReadEntry(s));
            page.entries.back().rank = rank;
            if (all) page.total = s.Int(5);
        }
        if (all && !page.entries.empty()) return page;
        Statement count(db, all ? sql::kCountAll : sql::kCountSince);
        if (!all) {
            const int64_t firstDay = sql::FirstWholeDay(sinceMs);
            count.Bind(1, sinceMs).Bind(2, firstDay).Bind(3, firstDay * sql::kDayMs);
        }
        if (count.Step()) page.total = count.Int(0);
        return page;
    }

    // A connection of the pool for the time of one call.
    struct Lease {
        explicit Lease(SqliteStore& store) : store(store)
        {
            {
                std::lock_guard lock(store.mutex_);
                if (!store.idle_.empty()) {
                    held = std::move(store.idle_.back());
                    store.idle_.pop_back();
                }
            }
            if (!held) held = std::make_unique<Connection>(Open(store.path_));
            db = held->db;
        }
        ~Lease()
        {
            if (!held->synced) return;  // closed: its commits would not wait for the disk
            std::lock_guard lock(store.mutex_);
            store.idle_.push_back(std::move(held));
        }
        Connection& connection() { return *held; }
        SqliteStore& store;
        std::unique_ptr<Connection> held;
        sqlite3* db = nullptr;
    };

    void Migrate(Connection& connection)
    {
        sqlite3* db = connection.db;
        Exec(db, "CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
        Exec(db, "BEGIN IMMEDIATE");
        try {
            int64_t applied = 0;
            {
                Statement s(connection, "SELECT COALESCE(MAX(version), 0) FROM schema_migrations");
                if (s.Step()) applied = s.Int(0);
            }
            for (const sql::Migration& m : sql::kSqliteMigrations) {
                if (m.version <= applied) continue;
                Exec(db, m.sql);
                if (m.version == sql::kReserveNamesAt) ReserveListedNames(connection);
                Statement(connection, "INSERT INTO schema_migrations (version) VALUES (?1)")
                    .Bind(1, m.version)
                    .Step();
            }
            Exec(db, "COMMIT");
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
    }

    std::string path_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path)
{
    return std::make_unique<SqliteStore>(path);
}

}  // namespace scores
