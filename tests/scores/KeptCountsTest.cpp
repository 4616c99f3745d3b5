// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Ranks, pages and period totals come from counts the store keeps per score and per day.
// Each test compares them with the table sorted the slow way: best score first, on a tie
// the earlier verified, then the earlier id.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <random>
#include <thread>

#include "Backends.h"
#include "scores/SqlText.h"
#include "scores/Store.h"

namespace {

using scores::Entry;
using scores::Store;

constexpr int64_t kDay = 86400000;
constexpr int64_t kEpoch = 20000 * kDay;  // a midnight, UTC

struct Row {
    int64_t id, score, verifiedMs;
};

// The table's order, by sorting everything.
std::vector<Row> Sorted(std::vector<Row> rows)
{
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.score != b.score) return a.score > b.score;
        if (a.verifiedMs != b.verifiedMs) return a.verifiedMs < b.verifiedMs;
        return a.id < b.id;
    });
    return rows;
}

// Adds entries, one ticket for all of them; `games` counts the ticket's games so far.
class Filler {
public:
    Filler(Store& store, std::string ticket) : store_(store), ticket_(std::move(ticket))
    {
        store_.AddTicket({ticket_, 1, 0, 0, "", 0});
    }
    Row Add(int64_t score, int64_t verifiedMs)
    {
        const auto id = store_
                            .AddEntry({ticket_, games_++, "p" + std::to_string(games_), score, 9000,
                                       verifiedMs, "seed 1", "", ""})
                            .Id();
        EXPECT_TRUE(id.has_value());
        return {id.value_or(0), score, verifiedMs};
    }

private:
    Store& store_;
    std::string ticket_;
    int games_ = 0;
};

// Every rank, page, neighbourhood and period total the store gives against `rows`.
void ExpectTheTableOf(Store& store, const std::vector<Row>& rows)
{
    const std::vector<Row> table = Sorted(rows);
    const auto total = static_cast<int64_t>(table.size());
    for (int64_t i = 0; i < total; ++i) {
        const auto entry = store.FindEntry(table[i].id);
        ASSERT_TRUE(entry.has_value());
        ASSERT_EQ(entry->rank, i + 1) << "entry " << table[i].id << " score " << table[i].score;
    }
    // Pages near the top walk; deeper ones start from the counts: both sides of the change,
    // a page that ends past the table, and one that starts past it.
    const int64_t walked = scores::sql::kWalkedOffsets;
    for (const int64_t offset : {int64_t{0}, int64_t{1}, walked - 1, walked, walked + 1,
                                 walked + 37, total / 2, total - 5, total, total + 10}) {
        if (offset < 0) continue;
        const scores::Page page = store.Best(0, offset, 100);
        EXPECT_EQ(page.total, total);
        const int64_t expected = std::clamp<int64_t>(total - offset, 0, 100);
        ASSERT_EQ(static_cast<int64_t>(page.entries.size()), expected) << "offset " << offset;
        for (int64_t i = 0; i < expected; ++i) {
            EXPECT_EQ(page.entries[i].id, table[offset + i].id) << "offset " << offset;
            EXPECT_EQ(page.entries[i].rank, offset + i + 1);
        }
    }
    // Neighbours of the first, a middle and the last entry, and of entries near where a
    // score gives way to the next (a few tied neighbours on one side, the rest of
    // another score).
    std::vector<int64_t> around = {0, total / 2, total - 1};
    for (int64_t i = 1; i < total; ++i) {
        if (table[i].score == table[i - 1].score) continue;
        for (const int64_t near : {i - 3, i, i + 2}) {
            if (near >= 0 && near < total) around.push_back(near);
        }
    }
    for (const int64_t i : around) {
        const auto entry = store.FindEntry(table[i].id);
        ASSERT_TRUE(entry.has_value());
        const std::vector<Entry> neighbours = store.Around(*entry, 25);
        EXPECT_EQ(static_cast<int64_t>(neighbours.size()),
                  std::min<int64_t>(i, 25) + 1 + std::min<int64_t>(total - 1 - i, 25))
            << "around rank " << i + 1;
        for (const Entry& e : neighbours) {
            ASSERT_GE(e.rank, 1);
            EXPECT_EQ(e.id, table[e.rank - 1].id) << "around rank " << i + 1;
        }
    }
    // Periods that start at a midnight (as the server's do) and in the middle of a day.
    for (const int64_t since : {kEpoch, kEpoch + kDay, kEpoch + 2 * kDay + 1234,
                                kEpoch + 3 * kDay - 1, kEpoch + 40 * kDay}) {
        const auto inPeriod = std::count_if(rows.begin(), rows.end(),
                                            [&](const Row& r) { return r.verifiedMs >= since; });
        const scores::Page page = store.Best(since, 0, 100);
        EXPECT_EQ(page.total, inPeriod) << "since " << since;
        std::vector<Row> period;
        std::copy_if(table.begin(), table.end(), std::back_inserter(period),
                     [&](const Row& r) { return r.verifiedMs >= since; });
        ASSERT_EQ(page.entries.size(), std::min<size_t>(period.size(), 100));
        for (size_t i = 0; i < page.entries.size(); ++i) {
            EXPECT_EQ(page.entries[i].id, period[i].id);
        }
    }
}

class KeptCounts : public OnEachDatabase {};

// Many ties over few scores, a few to each band of scores the store counts, entries
// spread over five days, some verified in the same millisecond (the id decides), added in
// an order that is not the table's.
TEST_P(KeptCounts, RanksAndPagesMatchTheSortedTableAfterInsertsWithTies)
{
    auto store = scores::OpenStore(database_->Where());
    Filler fill(*store, "t");
    std::mt19937 random(7);
    std::vector<Row> rows;
    for (int i = 0; i < 1300; ++i) {
        const int64_t score = static_cast<int64_t>(random() % 12) * 300;
        const int64_t at = kEpoch + static_cast<int64_t>(random() % 5) * kDay +
                           static_cast<int64_t>(random() % 4) * 1000;
        rows.push_back(fill.Add(score, at));
    }
    ExpectTheTableOf(*store, rows);
    // A new entry between tied ones moves the ranks below it, and only those.
    rows.push_back(fill.Add(1500, kEpoch + kDay + 500));
    ExpectTheTableOf(*store, rows);
}

// The counts come from the entries already there when a store of an older schema opens.
TEST_P(KeptCounts, AnOlderTableGetsItsCountsFromItsEntries)
{
    const std::string& where = database_->Where();
    const bool sqlite = GetParam() == Backend::Sqlite;
    const auto migrations =
        sqlite ? scores::sql::kSqliteMigrations : scores::sql::kPostgresMigrations;
    std::string setup = "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY);";
    for (const auto& m : migrations) {
        if (m.version > 2) break;
        setup += m.sql;
        setup +=
            "INSERT INTO schema_migrations (version) VALUES (" + std::to_string(m.version) + ");";
    }
    setup += "INSERT INTO tickets (id, seed, issued_ms) VALUES ('old', 1, 0);";
    std::vector<Row> rows;
    for (int i = 0; i < 60; ++i) {
        const int64_t score = (i % 7) * 10;
        const int64_t at = kEpoch + (i % 4) * kDay + (i % 3);
        rows.push_back({i + 1, score, at});
        setup +=
            "INSERT INTO entries (id, ticket, game, name, score, frames, verified_ms, "
            "recording) VALUES (" +
            std::to_string(i + 1) + ", 'old', " + std::to_string(i) + ", 'old', " +
            std::to_string(score) + ", 9000, " + std::to_string(at) + ", 'seed 1');";
    }
    setup += "UPDATE entry_count SET n = 60;";
    if (sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(where.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        const int rc = sqlite3_exec(db, setup.c_str(), nullptr, nullptr, &error);
        const std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    } else {
        PGconn* db = PQconnectdb(where.c_str());
        PGresult* done = PQexec(db, setup.c_str());
        const bool ok = PQresultStatus(done) == PGRES_COMMAND_OK;
        const std::string message = PQresultErrorMessage(done);
        PQclear(done);
        // Entries given their ids by hand: the sequence moves past them.
        PQclear(PQexec(db, "SELECT setval('entries_id_seq', 60)"));
        PQfinish(db);
        ASSERT_TRUE(ok) << message;
    }
    auto store = scores::OpenStore(where);
    ExpectTheTableOf(*store, rows);
    Filler fill(*store, "new");
    rows.push_back(fill.Add(30, kEpoch + 2 * kDay));
    rows.push_back(fill.Add(1000, kEpoch));
    ExpectTheTableOf(*store, rows);
}

// Two stores (as two server processes would) add entries of the same few scores and days
// at once: no count is lost.
TEST_P(KeptCounts, ConcurrentInsertsThroughTwoStoresKeepTheCounts)
{
    std::unique_ptr<Store> stores[] = {scores::OpenStore(database_->Where()),
                                       scores::OpenStore(database_->Where())};
    constexpr int kThreads = 6, kEach = 40;
    std::vector<Row> added[kThreads];
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            Filler fill(*stores[t % 2], "c" + std::to_string(t));
            for (int i = 0; i < kEach; ++i) {
                added[t].push_back(fill.Add((i % 3) * 100, kEpoch + (i % 2) * kDay + t));
            }
        });
    }
    for (std::thread& t : threads) t.join();
    std::vector<Row> rows;
    for (const auto& some : added) rows.insert(rows.end(), some.begin(), some.end());
    ExpectTheTableOf(*stores[0], rows);
    ExpectTheTableOf(*stores[1], rows);
}

INSTANTIATE_TEST_SUITE_P(Databases, KeptCounts,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
