// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The metrics page is read by a parser no one here wrote (the Prometheus client's own),
// and says what was counted.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "PrometheusParser.h"
#include "scores/Metrics.h"

namespace {

// Feeds a Metrics object known counts and timings, renders it with Text and looks for the expected
// lines in what ParsedByPrometheus makes of the page, so the checks are on parsed samples and not
// on the page's own bytes. Text takes a callable that gives the number of listed entries: one test
// passes 1234 and finds the gauge, the other passes -1 and finds no such gauge. The first test
// counts from one thread, the second shares one object between eight.
TEST(Metrics, TheOutsideParserReadsWhatWasCounted)
{
    scores::Metrics metrics;
    metrics.CountRequest("/api/scores", 200);
    metrics.CountRequest("/api/scores", 200);
    metrics.CountRequest("/api/scores/:id", 404);
    // The quote, the line break and the backslash are what the Prometheus text format escapes in a
    // label value. The expected line holds them raw, so they must come through both writing and
    // parsing unchanged.
    metrics.CountRequest("odd \"route\"\n\\", 400);
    metrics.CountSubmission("listed");
    metrics.CountSubmission("score_mismatch");
    metrics.CheckStarted();
    metrics.CheckStarted();
    // Two checks started and one ended leaves the gauge at 1. The time 0.03 is over 0.025 and
    // under 0.05, so the first of those buckets stays 0 and the second counts 1.
    metrics.CheckEnded(0.03);
    metrics.SetQueueLength(3);
    metrics.ObserveRead(0.0004);
    metrics.ObserveRead(0.002);
    // Buckets are cumulative: 0.0004 counts from le=0.0005 on and 0.002 from le=0.0025 on, while
    // 7.0 is over 2.5 and shows only in +Inf, which gives 1, 2, 2 and 3. The sum is 7.0024.
    metrics.ObserveRead(7.0);

    const std::string parsed = ParsedByPrometheus(metrics.Text([] { return int64_t{1234}; }));
    for (const char* line : {
             "counter korvald_requests_total{route=/api/scores,status=200} 2.0",
             "counter korvald_requests_total{route=/api/scores/:id,status=404} 1.0",
             "counter korvald_requests_total{route=odd \"route\"\n\\,status=400} 1.0",
             "counter korvald_submissions_total{reason=listed} 1.0",
             "counter korvald_submissions_total{reason=score_mismatch} 1.0",
             "gauge korvald_checks_in_progress{} 1.0",
             "gauge korvald_check_queue_length{} 3.0",
             "histogram korvald_check_seconds_bucket{le=0.025} 0.0",
             "histogram korvald_check_seconds_bucket{le=0.05} 1.0",
             "histogram korvald_check_seconds_count{} 1.0",
             "histogram korvald_read_seconds_bucket{le=0.0005} 1.0",
             "histogram korvald_read_seconds_bucket{le=0.0025} 2.0",
             "histogram korvald_read_seconds_bucket{le=2.5} 2.0",
             "histogram korvald_read_seconds_bucket{le=+Inf} 3.0",
             "histogram korvald_read_seconds_sum{} 7.0024",
             "gauge korvald_entries_listed{} 1234.0",
         }) {
        // The line break ends the match, so an expected 1.0 is not found inside a longer number
        // such as 1.05.
        EXPECT_NE(parsed.find(std::string(line) + "\n"), std::string::npos)
            << "missing: " << line << "\nparsed:\n"
            << parsed;
    }
}

// Counts taken from many threads at once all arrive; a store that cannot say how many
// entries it holds leaves that gauge out rather than writing a wrong one.
TEST(Metrics, CountsFromManyThreadsAllArrive)
{
    scores::Metrics metrics;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&metrics] {
            for (int i = 0; i < 1000; ++i) {
                metrics.CountRequest("/api/scores", 200);
                metrics.ObserveRead(0.001);
            }
        });
    }
    // Text is called only after every thread has ended, so no count is still on its way: 8 threads
    // of 1000 rounds must give exactly 8000.
    for (auto& thread : threads) thread.join();
    const std::string parsed = ParsedByPrometheus(metrics.Text([] { return int64_t{-1}; }));
    EXPECT_NE(parsed.find("korvald_requests_total{route=/api/scores,status=200} 8000.0"),
              std::string::npos)
        << parsed;
    EXPECT_NE(parsed.find("korvald_read_seconds_count{} 8000.0"), std::string::npos) << parsed;
    EXPECT_EQ(parsed.find("korvald_entries_listed"), std::string::npos) << parsed;
}

}  // namespace
