// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the server counts for whoever runs it, written in Prometheus' text format for
// GET /metrics: requests by route and status, submissions by reason, the checks under
// way and waiting, how long checks and reads take, and the entries listed. Labels come
// from our own fixed names (a route's pattern, a reason of the table), never from a
// request, so nobody can make the page grow by asking for odd addresses.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

namespace scores {

// Observations counted into fixed buckets of seconds, without a lock.
class Histogram {
public:
    static constexpr std::array<double, 12> kBounds{0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                    0.05,   0.1,   0.25,   0.5,   1.0,  2.5};
    void Observe(double seconds);
    // The text lines of histogram `name`: its buckets, sum and count.
    void Write(std::string& out, std::string_view name) const;

private:
    std::array<std::atomic<uint64_t>, kBounds.size() + 1> buckets_{};
    std::atomic<uint64_t> count_{0};
    std::atomic<uint64_t> sumMicros_{0};
};

class Metrics {
public:
    // `route`: the route's pattern ("/api/scores/:id"), or "other".
    void CountRequest(std::string_view route, int status);
    // `reason`: "listed" for a game stored, else its refusal's reason.
    void CountSubmission(std::string_view reason);
    void CheckStarted() { ++checksInProgress_; }
    void CheckEnded(double seconds);
    void SetQueueLength(int64_t waiting) { queueLength_ = waiting; }
    void ObserveRead(double seconds) { readSeconds_.Observe(seconds); }

    // The whole text for GET /metrics; `entriesListed` asks the store when the page is
    // made (-1 when the store cannot say: the gauge is left out then).
    std::string Text(const std::function<int64_t()>& entriesListed) const;

private:
    mutable std::mutex mutex_;
    std::map<std::pair<std::string, int>, uint64_t> requests_;
    std::map<std::string, uint64_t, std::less<>> submissions_;
    std::atomic<int64_t> checksInProgress_{0};
    std::atomic<int64_t> queueLength_{0};
    Histogram checkSeconds_;
    Histogram readSeconds_;
};

// A label's value as the text format wants it: backslash, quote and line break escaped.
std::string MetricLabel(std::string_view value);

}  // namespace scores
