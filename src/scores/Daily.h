// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The daily challenge: every UTC day has one seed for everybody, a keyed hash of the
// day under a secret the database keeps. Nobody without the secret can tell a day's seed
// before the server gives it out, which it does only once the day has begun.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// The UTC day of a moment (milliseconds since 1970), counted in days since 1970-01-01.
int64_t DayOf(int64_t ms);
// "YYYY-MM-DD".
std::string DayText(int64_t day);
// The day a "YYYY-MM-DD" names; nullopt for anything else (another form, no such date).
std::optional<int64_t> ParseDay(std::string_view text);
// When the day ends (the next day's midnight), ISO 8601 in UTC.
std::string DayEndText(int64_t day);

// A new secret from the system's random source: 32 bytes as hex.
std::string NewDailySecret();
// The day's seed under `secret`.
uint32_t DailySeed(std::string_view secret, int64_t day);

}  // namespace scores
