// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Sweeper.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>

#include "scores/Store.h"

namespace scores {
namespace {

// Rows a delete takes at once: small enough that a SQLite writer waits a moment at most.
constexpr int64_t kBatch = 500;

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

template <typename Forget>
int64_t ForgetAll(Forget forget)
{
    int64_t total = 0;
    for (int64_t n = kBatch; n == kBatch;) {
        n = forget(kBatch);
        total += n;
    }
    return total;
}

}  // namespace

SweepCount SweepOnce(Store& store, int64_t nowMs, int64_t ticketLifetimeMs)
{
    SweepCount count;
    // Expired at now - lifetime, and so for one more lifetime before that.
    const int64_t issuedBefore = nowMs - 2 * ticketLifetimeMs;
    count.tickets =
        ForgetAll([&](int64_t most) { return store.ForgetTickets(issuedBefore, most); });
    count.rateCounts = ForgetAll([&](int64_t most) { return store.ForgetRateCounts(nowMs, most); });
    return count;
}

int64_t SweepPeriodMs(int64_t ticketLifetimeMs)
{
    return std::clamp<int64_t>(ticketLifetimeMs / 2, 1000, 60'000);
}

Sweeper::Sweeper(Store& store, int64_t ticketLifetimeMs)
    : store_(store), ticketLifetimeMs_(ticketLifetimeMs), thread_([this] { Loop(); })
{
}

Sweeper::~Sweeper()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Sweeper::Loop()
{
    const auto period = std::chrono::milliseconds(SweepPeriodMs(ticketLifetimeMs_));
    bool failing = false;
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, period, [this] { return stopping_; })) {
        lock.unlock();
        try {
            SweepOnce(store_, NowMs(), ticketLifetimeMs_);
            failing = false;
        } catch (const std::exception& error) {
            // Said once while it lasts (a database that is down fails every sweep); the
            // next sweep tries again.
            if (!failing) std::fprintf(stderr, "korvald-scores: sweep failed: %s\n", error.what());
            failing = true;
        }
        lock.lock();
    }
}

}  // namespace scores
