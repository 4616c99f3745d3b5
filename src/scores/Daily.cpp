// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Daily.h"

#include <sodium.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <stdexcept>

namespace scores {
namespace {

using namespace std::chrono;

// Converts between moments, day numbers and dates, and derives each day's seed from a secret. Days
// are counted from 1970-01-01 in UTC, and the calendar work is left to std::chrono. DailySeed
// hashes the text DayText gives for the day, keyed with the secret, so the same secret and day
// give the same seed.
year_month_day DateOf(int64_t day) { return year_month_day{sys_days{days{day}}}; }

}  // namespace

// Division rounds toward zero, so negative times are shifted first to round down: -1 becomes
// -86,400,000 / 86,400,000, which is day -1 and not day 0.
int64_t DayOf(int64_t ms) { return ms >= 0 ? ms / 86'400'000 : (ms - 86'399'999) / 86'400'000; }

std::string DayText(int64_t day)
{
    const year_month_day date = DateOf(day);
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
    return text;
}

std::optional<int64_t> ParseDay(std::string_view text)
{
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    int parts[3] = {0, 0, 0};
    const size_t starts[3] = {0, 5, 8};
    const size_t lengths[3] = {4, 2, 2};
    for (int i = 0; i < 3; ++i) {
        for (size_t j = 0; j < lengths[i]; ++j) {
            const char c = text[starts[i] + j];
            if (c < '0' || c > '9') return std::nullopt;
            parts[i] = parts[i] * 10 + (c - '0');
        }
    }
    const year_month_day date{year{parts[0]}, month{static_cast<unsigned>(parts[1])},
                              day{static_cast<unsigned>(parts[2])}};
    // The digits alone would let 2027-02-30 through; ok() refuses dates the calendar does not
    // have.
    if (!date.ok()) return std::nullopt;
    return sys_days{date}.time_since_epoch().count();
}

// Adding to the day number lets the calendar carry into the next month or year.
std::string DayEndText(int64_t day) { return DayText(day + 1) + "T00:00:00Z"; }

std::string NewDailySecret()
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    std::array<unsigned char, 32> secret{};
    randombytes_buf(secret.data(), secret.size());
    // sodium_bin2hex also writes a terminating zero, so 65 characters are reserved and the last is
    // removed again, leaving 64.
    std::string hex(secret.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), secret.data(), secret.size());
    hex.pop_back();
    return hex;
}

uint32_t DailySeed(std::string_view secret, int64_t day)
{
    if (sodium_init() < 0) throw std::runtime_error("libsodium cannot start");
    // Part of what defines the seeds: any change to this text, or to DayText's form, changes every
    // day's seed.
    const std::string message = "korvald-daily-1\n" + DayText(day) + "\n";
    std::array<unsigned char, 16> hash{};
    // BLAKE2b keys are 16 to 64 bytes: the secret's hex text (64 characters) is one.
    const size_t keyBytes = std::min<size_t>(secret.size(), crypto_generichash_KEYBYTES_MAX);
    crypto_generichash(hash.data(), hash.size(),
                       reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                       reinterpret_cast<const unsigned char*>(secret.data()), keyBytes);
    // Puts the first four bytes together lowest first, so the seed is the same on machines of
    // either byte order.
    return static_cast<uint32_t>(hash[0]) | static_cast<uint32_t>(hash[1]) << 8 |
           static_cast<uint32_t>(hash[2]) << 16 | static_cast<uint32_t>(hash[3]) << 24;
}

}  // namespace scores
