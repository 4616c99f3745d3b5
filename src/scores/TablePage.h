// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The table page: plain HTML written by the server, readable without scripts and on a
// phone. Every value shown goes through EscapeHtml.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scores/PlayerPage.h"
#include "scores/Store.h"

namespace scores {

inline constexpr int64_t kTableRows = 100;

// Text made safe for HTML text and for attribute values in double or single quotes.
std::string EscapeHtml(std::string_view text);

struct TableView {
    std::string period = "all";     // all, day, week or daily
    int64_t day = 0;                // daily: the day shown (days since 1970)
    int64_t today = 0;              // daily: the day it is
    int64_t offset = 0;             // the first row shown, counted from the best
    std::optional<int64_t> around;  // an entry shown among its neighbours, highlighted
    std::vector<Entry> entries;
    int64_t total = 0;  // entries of the period (paging)
};

std::string TablePageHtml(const TableView& view);
// A player's page: whose the name is, their games newest first, each with Watch.
std::string PlayerPageHtml(const PlayerPage& page);
// A page that says, in words, what is wrong with the address.
std::string TableErrorHtml(const std::string& message);

// "2026-12-17T15:55:00Z" for a moment in milliseconds since 1970, UTC.
std::string IsoTime(int64_t ms);

}  // namespace scores
