// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The server's one table of reasons: docs/SCORE-SERVER.md documents each of them with its
// status, and nothing the code does not have; a refusal's message stays one short line.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scores/Reasons.h"

namespace {

// reason -> status, from docs/SCORE-SERVER.md's table that starts with "| reason | status |".
std::map<std::string, int> DocumentedReasons()
{
    // A guide that cannot be opened gives no lines and so an empty map, which the calling test
    // rejects.
    std::ifstream in(std::string(KORVALD_SOURCE_DIR) + "/docs/SCORE-SERVER.md");
    std::map<std::string, int> reasons;
    std::string line;
    bool inTable = false;
    while (std::getline(in, line)) {
        if (line.rfind("| reason | status |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable || line.rfind("|---", 0) == 0) continue;
        // The first line after the header that is not a row ends the table, so later tables in the
        // guide are not read.
        if (line.empty() || line[0] != '|') break;
        // | `name` | status | when |
        const size_t open = line.find('`'), close = line.find('`', open + 1);
        // For "| `busy` | 503 | x |" the backticks are at 2 and 7, the name is the 4 characters
        // from 3, and the bar is at 9, so atoi reads " 503". Searching from the closing backtick
        // passes over a bar inside the name. A row without backticks leaves both positions at npos
        // and is skipped.
        const size_t bar = line.find('|', close);
        EXPECT_NE(close, std::string::npos) << line;
        if (close == std::string::npos || bar == std::string::npos) continue;
        const std::string name = line.substr(open + 1, close - open - 1);
        EXPECT_EQ(reasons.count(name), 0u) << "documented twice: " << name;
        // A status that is not a number becomes 0, which cannot equal a status of 400 or more in
        // the code's table.
        reasons[name] = std::atoi(line.c_str() + bar + 1);
    }
    return reasons;
}

TEST(Reasons, TheOperatorsGuideDocumentsExactlyTheCodesTable)
{
    const auto documented = DocumentedReasons();
    ASSERT_FALSE(documented.empty()) << "no table of reasons in docs/SCORE-SERVER.md";
    std::map<std::string, int> code;
    for (const scores::Reason& reason : scores::kReasons) {
        const std::string name(reason.name);
        EXPECT_EQ(code.count(name), 0u) << "twice in the table: " << name;
        code[name] = reason.status;
        EXPECT_FALSE(reason.words.empty()) << name;
        EXPECT_GE(reason.status, 400) << name;
    }
    // Two passes, one in each direction: this one finds reasons the guide lacks or gives another
    // status, the next finds those only the guide has. None of these checks is fatal, so one run
    // lists every difference.
    for (const auto& [name, status] : code) {
        const auto found = documented.find(name);
        if (found == documented.end()) {
            ADD_FAILURE() << "docs/SCORE-SERVER.md does not document " << name << " (" << status << ")";
        } else {
            EXPECT_EQ(found->second, status) << name;
        }
    }
    for (const auto& [name, status] : documented) {
        EXPECT_EQ(code.count(name), 1u) << "docs/SCORE-SERVER.md documents " << name << ", the code has none";
    }
}

TEST(Reasons, AMessageIsOneShortLineWholeCharactersAndValidJson)
{
    const struct {
        const char* what;
        std::string message;
    } cases[] = {
        {"none: the reason's words", ""},
        {"a megabyte word", "unknown word '" + std::string(1 << 20, 'x') + "'"},
        {"line breaks", "one\ntwo\r\nthree"},
        {"a cut inside a character",
         std::string(scores::kMaxMessageBytes - 4, 'a') + "\xC3\xA9\xC3\xA9"},
        {"invalid UTF-8", "bad \xff\xfe bytes"},
    };
    for (const auto& c : cases) {
        const scores::Refusal refusal =
            scores::Refuse(scores::ReasonNamed("parse_error"), c.message);
        const std::string message = scores::RefusalMessage(refusal);
        EXPECT_FALSE(message.empty()) << c.what;
        EXPECT_LE(message.size(), scores::kMaxMessageBytes) << c.what;
        EXPECT_EQ(message.find_first_of("\r\n"), std::string::npos) << c.what;
        const std::string json = scores::RefusalJson(refusal);
        // With exceptions off, bad JSON gives a discarded value that is not an object, so the
        // assertion below can print the text.
        const auto body = nlohmann::json::parse(json, nullptr, false);
        ASSERT_TRUE(body.is_object()) << c.what << ": " << json;
        EXPECT_EQ(body["error"], "parse_error") << c.what;
        // Whole characters only: the text survives a strict UTF-8 round trip.
        if (c.message.find('\xff') == std::string::npos) {
            // The case with 0xff bytes is left out of this comparison, since JSON text must be
            // UTF-8 and cannot carry such bytes as they are.
            EXPECT_EQ(body["message"].get<std::string>(), message) << c.what;
        }
    }
    // Without a message the reason's own words are used exactly; the empty case above only showed
    // that something is there.
    EXPECT_EQ(scores::RefusalMessage(scores::Refuse(scores::ReasonNamed("busy"))),
              scores::ReasonNamed("busy").words);
}

}  // namespace
