// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Metrics.h"

#include <charconv>
#include <cmath>

namespace scores {
namespace {

// The shortest text that reads back as the same number.
std::string Number(double value)
{
    // Fixed notation keeps small bounds readable: 0.0005 comes out as "0.0005", where to_chars
    // left to choose would take the shorter "5e-04".
    char text[64];
    auto [end, error] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
    // A huge value such as 1e300 needs over 300 digits in fixed notation and overruns the buffer;
    // the plain overload may use an exponent, so its text always fits.
    if (error != std::errc()) end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// Call once for each metric, ahead of its samples. `help` goes out unescaped, so it must hold no
// backslash or line break.
void Header(std::string& out, std::string_view name, std::string_view type, std::string_view help)
{
    out.append("# HELP ").append(name).append(" ").append(help).append("\n");
    out.append("# TYPE ").append(name).append(" ").append(type).append("\n");
}

}  // namespace

// Works byte by byte, which is enough for UTF-8: no byte of a multi-byte character equals one of
// the three escaped ones.
std::string MetricLabel(std::string_view value)
{
    std::string out;
    for (const char c : value) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '"') {
            out += "\\\"";
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out;
}

void Histogram::Observe(double seconds)
{
    // Written as a negation so that NaN, which fails every comparison, becomes 0 along with
    // negative values.
    if (!(seconds >= 0)) seconds = 0;
    // Upper bounds are inclusive: 0.001 stops at index 1, 0.0011 at index 2, and 3.0 passes every
    // bound and lands in the extra last slot.
    size_t bucket = 0;
    while (bucket < kBounds.size() && seconds > kBounds[bucket]) ++bucket;
    buckets_[bucket].fetch_add(1, std::memory_order_relaxed);
    // Whole microseconds let the sum be an integer atomic: 0.0025 s adds 2500.
    sumMicros_.fetch_add(static_cast<uint64_t>(std::llround(seconds * 1e6)),
                         std::memory_order_relaxed);
    count_.fetch_add(1, std::memory_order_relaxed);
}

void Histogram::Write(std::string& out, std::string_view name) const
{
    // Buckets are cumulative in the text format; ours are counted apart.
    uint64_t below = 0;
    // Runs one past the bounds to take in the overflow slot as "+Inf". Slots holding 2, 1, 0 are
    // written as 2, 3, 3.
    for (size_t i = 0; i <= kBounds.size(); ++i) {
        below += buckets_[i].load(std::memory_order_relaxed);
        const std::string bound = i < kBounds.size() ? Number(kBounds[i]) : "+Inf";
        out.append(name).append("_bucket{le=\"").append(bound).append("\"} ");
        out.append(std::to_string(below)).append("\n");
    }
    out.append(name).append("_sum ");
    // Read after the buckets and without a lock, so it may differ from them by observations still
    // coming in.
    out.append(Number(static_cast<double>(sumMicros_.load(std::memory_order_relaxed)) / 1e6));
    out.append("\n").append(name).append("_count ");
    // The count written is the buckets' own sum, so that the page agrees with itself
    // while observations come in.
    out.append(std::to_string(below)).append("\n");
}

void Metrics::CountRequest(std::string_view route, int status)
{
    std::lock_guard lock(mutex_);
    // A pair starts at 0 when first seen, so a route and status that never occurred have no line
    // on the page.
    ++requests_[{std::string(route), status}];
}

void Metrics::CountSubmission(std::string_view reason)
{
    std::lock_guard lock(mutex_);
    // The map's transparent std::less<> finds a string_view directly; a string is built only for a
    // reason not yet counted.
    auto found = submissions_.find(reason);
    if (found == submissions_.end()) found = submissions_.emplace(std::string(reason), 0).first;
    ++found->second;
}

void Metrics::CheckEnded(double seconds)
{
    // Must pair with an earlier CheckStarted, or the gauge drops below zero.
    --checksInProgress_;
    checkSeconds_.Observe(seconds);
}

std::string Metrics::Text(const std::function<int64_t()>& entriesListed) const
{
    std::string out;
    {
        // Guards the two maps only. The scope ends before `entriesListed` is called, so a slow
        // store never holds up CountRequest or CountSubmission.
        std::lock_guard lock(mutex_);
        Header(out, "korvald_requests_total", "counter", "Requests answered, by route and status.");
        for (const auto& [key, count] : requests_) {
            out += "korvald_requests_total{route=\"" + MetricLabel(key.first) + "\",status=\"" +
                   std::to_string(key.second) + "\"} " + std::to_string(count) + "\n";
        }
        Header(out, "korvald_submissions_total", "counter",
               "Games submitted, by what became of them (listed, or the refusal's reason).");
        for (const auto& [reason, count] : submissions_) {
            out += "korvald_submissions_total{reason=\"" + MetricLabel(reason) + "\"} " +
                   std::to_string(count) + "\n";
        }
    }
    Header(out, "korvald_checks_in_progress", "gauge", "Games being played again right now.");
    out += "korvald_checks_in_progress " + std::to_string(checksInProgress_.load()) + "\n";
    Header(out, "korvald_check_queue_length", "gauge", "Submissions waiting for a checker.");
    out += "korvald_check_queue_length " + std::to_string(queueLength_.load()) + "\n";
    Header(out, "korvald_check_seconds", "histogram", "How long a check took, in seconds.");
    checkSeconds_.Write(out, "korvald_check_seconds");
    Header(out, "korvald_read_seconds", "histogram",
           "How long a read of the table took in the database, in seconds.");
    readSeconds_.Write(out, "korvald_read_seconds");
    // An empty function counts as -1 too, which leaves out header and sample alike; an empty table
    // still shows as 0.
    const int64_t entries = entriesListed ? entriesListed() : -1;
    if (entries >= 0) {
        Header(out, "korvald_entries_listed", "gauge", "Entries in the table.");
        out += "korvald_entries_listed " + std::to_string(entries) + "\n";
    }
    return out;
}

}  // namespace scores
