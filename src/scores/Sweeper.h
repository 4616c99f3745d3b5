// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Deletes what the store no longer needs, on a thread of its own: tickets expired for one
// more lifetime (until then a late game still hears that its ticket expired) and rate
// counts that hold nothing back. Every server on a database sweeps it; the deletes are
// bounded and harmless twice.
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace scores {

class Store;

struct SweepCount {
    int64_t tickets = 0;
    int64_t rateCounts = 0;
};

// One sweep at `nowMs`, a bounded batch at a time until nothing is left.
SweepCount SweepOnce(Store& store, int64_t nowMs, int64_t ticketLifetimeMs);

// How often the thread sweeps: a minute, or more often for short lifetimes (a ticket is
// then deleted within half a lifetime of its time).
int64_t SweepPeriodMs(int64_t ticketLifetimeMs);

class Sweeper {
public:
    Sweeper(Store& store, int64_t ticketLifetimeMs);
    ~Sweeper();  // stops the thread; a sweep under way ends after its batch
    Sweeper(const Sweeper&) = delete;
    Sweeper& operator=(const Sweeper&) = delete;

private:
    void Loop();
    Store& store_;
    int64_t ticketLifetimeMs_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace scores
