// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What the store keeps, and for how long: commits that survive a power loss, the rate
// limit's buckets on a clock of the test's own, and the sweep of expired tickets and
// spent counts.
#include <gtest/gtest.h>

#include "Backends.h"
#include "scores/Store.h"
#include "scores/Sweeper.h"

namespace {

using scores::Store;

constexpr int64_t kMinute = 60'000;
constexpr int64_t kStart = 1'800'000'000'000 - 1;  // a millisecond before a minute turns

class Upkeep : public OnEachDatabase {
protected:
    std::unique_ptr<Store> Open() { return scores::OpenStore(database_->Where()); }

    // How many of `n` requests at `atMs` the limit lets through.
    static int Allowed(Store& store, const std::string& address, int64_t atMs, int n,
                       int64_t perMinute = 60, const std::string& kind = "ticket")
    {
        int allowed = 0;
        for (int i = 0; i < n; ++i) {
            allowed += store.CountRequest(address, kind, atMs, perMinute).allowed ? 1 : 0;
        }
        return allowed;
    }
};

TEST_P(Upkeep, CommitsWaitForTheDisk)
{
    if (GetParam() == Backend::Sqlite) {
        const scores::Durability durability = Open()->CommitDurability();
        EXPECT_TRUE(durability.durable) << durability.settings;
        EXPECT_EQ(durability.settings, "journal_mode=wal, synchronous=FULL");
        return;
    }
    // Asked to commit without waiting, the store waits all the same. (The test cluster
    // runs without fsync, so it says it is not durable: the server warns of that.)
    const std::string where = database_->Where() + "&options=-csynchronous_commit%3Doff";
    const scores::Durability durability = scores::OpenStore(where)->CommitDurability();
    EXPECT_NE(durability.settings.find("synchronous_commit=on"), std::string::npos)
        << durability.settings;
}

TEST_P(Upkeep, TheLimitIsNeverTwiceAtAMinutesTurn)
{
    auto store = Open();
    // A minute's worth at once, the last millisecond before the minute turns.
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart, 61), 60);
    const scores::RateAnswer refused = store->CountRequest("10.0.0.1", "ticket", kStart, 60);
    EXPECT_FALSE(refused.allowed);
    EXPECT_EQ(refused.retryAfterMs, 1000);  // one request a second comes back
    // The minute has turned: nothing more yet, then one a second.
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart + 2, 60), 0);
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart + 999, 5), 0);
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart + 1000, 5), 1);
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart + 10'000, 20), 9);
    // Over any minute, at most a minute's worth more than it held at its start.
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart + 10'000 + kMinute, 200), 60);
    // Each address and kind has a bucket of its own.
    EXPECT_EQ(Allowed(*store, "10.0.0.2", kStart, 61), 60);
    EXPECT_EQ(Allowed(*store, "10.0.0.1", kStart, 61, 60, "submission"), 60);
    // Another limit: three a minute, one every 20 s.
    EXPECT_EQ(Allowed(*store, "10.0.0.3", kStart, 5, 3), 3);
    EXPECT_EQ(Allowed(*store, "10.0.0.3", kStart + 19'999, 5, 3), 0);
    EXPECT_EQ(Allowed(*store, "10.0.0.3", kStart + 20'000, 5, 3), 1);
}

TEST_P(Upkeep, RateCountsOfSilentAddressesAreForgotten)
{
    auto store = Open();
    EXPECT_EQ(Allowed(*store, "silent-1", kStart, 1), 1);         // full again in 1 s
    EXPECT_EQ(Allowed(*store, "silent-2", kStart, 30), 30);       // in 30 s
    EXPECT_EQ(Allowed(*store, "busy", kStart + 40'000, 60), 60);  // in 100 s
    EXPECT_EQ(store->ForgetRateCounts(kStart + 999, 100), 0);
    EXPECT_EQ(store->ForgetRateCounts(kStart + 30'001, 100), 2);
    EXPECT_EQ(store->ForgetRateCounts(kStart + 30'001, 100), 0);
    // The one still held back is not forgotten: it is still refused.
    EXPECT_EQ(Allowed(*store, "busy", kStart + 41'000, 2), 1);
    EXPECT_EQ(store->ForgetRateCounts(kStart + 100'999, 100), 0);
    EXPECT_EQ(store->ForgetRateCounts(kStart + 101'001, 100), 1);
    // A forgotten address starts with a full bucket.
    EXPECT_EQ(Allowed(*store, "silent-2", kStart + 101'001, 61), 60);

    // Many at once go in bounded batches; one sweep takes them all.
    for (int i = 0; i < 1200; ++i)
        store->CountRequest("a" + std::to_string(i), "ticket", kStart, 60);
    EXPECT_EQ(store->ForgetRateCounts(kStart + kMinute, 500), 500);
    const scores::SweepCount swept = scores::SweepOnce(*store, kStart + 3 * kMinute, kMinute);
    EXPECT_EQ(swept.rateCounts, 700 + 1);  // and silent-2's, full again since 161 s
}

TEST_P(Upkeep, ExpiredTicketsGoAfterOneMoreLifetimeAndListedOnesStay)
{
    auto store = Open();
    const int64_t lifetime = 10 * kMinute;
    store->AddTicket({"unused", 1, kStart, 0, "", 0});
    store->AddTicket({"listed", 2, kStart, 0, "", 0});
    ASSERT_TRUE(
        store->AddEntry({"listed", 0, "ann", 100, 3000, kStart + 5000, "seed 2", "", ""}).Id());
    store->AddTicket({"newer", 3, kStart + lifetime, 0, "", 0});
    for (int i = 0; i < 1100; ++i)
        store->AddTicket({"old" + std::to_string(i), 4, kStart - lifetime, 0, "", 0});

    // Expired for less than one more lifetime: still there, so a late game still hears
    // that its ticket expired.
    EXPECT_EQ(scores::SweepOnce(*store, kStart + 2 * lifetime - 1, lifetime).tickets, 1100);
    EXPECT_TRUE(store->FindTicket("unused"));
    EXPECT_EQ(scores::SweepOnce(*store, kStart + 2 * lifetime + 1, lifetime).tickets, 1);
    EXPECT_FALSE(store->FindTicket("unused"));
    EXPECT_FALSE(store->FindTicket("old7"));
    EXPECT_TRUE(store->FindTicket("newer"));
    // The entry names its ticket, which stays with it.
    EXPECT_EQ(scores::SweepOnce(*store, kStart + 100 * lifetime, lifetime).tickets, 1);
    ASSERT_TRUE(store->FindTicket("listed"));
    EXPECT_EQ(store->FindTicket("listed")->gamesSubmitted, 1);
    EXPECT_EQ(store->Best(0, 0, 10).total, 1);
}

TEST(Sweeper, SweepsAMinuteApartOrTwiceALifetime)
{
    EXPECT_EQ(scores::SweepPeriodMs(86'400'000), 60'000);
    EXPECT_EQ(scores::SweepPeriodMs(60'000), 30'000);
    EXPECT_EQ(scores::SweepPeriodMs(1000), 1000);
    EXPECT_EQ(scores::SweepPeriodMs(0), 1000);
}

INSTANTIATE_TEST_SUITE_P(Databases, Upkeep, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
