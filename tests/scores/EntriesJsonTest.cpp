// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The entries' JSON, written by hand for speed, is exactly what the JSON library writes
// for the same entries: the same keys in the same order, names escaped alike.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "scores/EntriesJson.h"
#include "scores/TablePage.h"

namespace {

using nlohmann::json;
using scores::Entry;

json Tree(const Entry& e)
{
    return {
        {"id", std::to_string(e.id)}, {"rank", e.rank},     {"name", e.name},
        {"score", e.score},           {"frames", e.frames}, {"at", scores::IsoTime(e.verifiedMs)}};
}

std::string Dump(const json& j) { return j.dump(-1, ' ', false, json::error_handler_t::replace); }

TEST(EntriesJson, IsTheLibrarysCompactTextForEveryKindOfName)
{
    const std::vector<std::string> names = {
        "ada",
        "\"quoted\" \\back\\",
        "<script>alert(1)</script>",
        "'; DROP TABLE entries; --",
        "tab\there\nnewline\x01\x1f",
        "Åsa 北 🎮",
        "bad \xff\xfe utf-8 \xe2\x82",
        std::string("nul\0byte", 8),
        "",
    };
    std::vector<Entry> entries;
    json tree = json::array();
    int64_t n = 0;
    for (const std::string& name : names) {
        ++n;
        const Entry e{n * 1234567, n, name, 100000 - n * 7, 9000 + n, 1797206400000 + n * 3601234};
        entries.push_back(e);
        tree.push_back(Tree(e));
        std::string one;
        scores::AppendEntryJson(one, e);
        EXPECT_EQ(one, Dump(Tree(e))) << name;
    }
    EXPECT_EQ(scores::EntriesJson(entries, 4242), Dump({{"entries", tree}, {"total", 4242}}));
    EXPECT_EQ(scores::EntriesJson(entries, std::nullopt), Dump({{"entries", tree}}));
    EXPECT_EQ(scores::EntriesJson({}, 0), Dump({{"entries", json::array()}, {"total", 0}}));
}

}  // namespace
