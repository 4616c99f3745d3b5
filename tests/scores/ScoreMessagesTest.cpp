// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The desktop client's side of the score server's bodies: what it sends, and how it
// reads answers that come from outside and may be anything.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "net/ScoreMessages.h"

namespace {

using net::ScoreAnswer;

// Checks how the client reads the answers to a ticket request, a submission and a question for the
// day's seed, and what its own requests carry. The reading tests are tables: a row holds a status,
// a body and the expected results, and the body is printed on failure to tell which row it was.
// The writing tests parse the built JSON again, and check a submission's signature with the public
// key made from the same seed that signed it.
TEST(ScoreMessages, ATicketIsTakenOnlyWhenItIsWhole)
{
    // A seed must be a whole number of 32 bits: 4294967295 is the largest taken, while 4294967296,
    // -1, 1.5 and a string are refused. Unknown members do no harm. In the 429 row the \n is a
    // JSON escape, so the decoded message holds a real line break, which must come out as '?'.
    const struct {
        long status;
        const char* body;
        const char* error;  // "" when the ticket is good
        const char* reason = "";
    } cases[] = {
        {201, R"({"ticket": "0123abcd", "seed": 4294967295})", ""},
        {201, R"({"ticket": "0123abcd", "seed": 0, "more": [1]})", ""},
        {201, R"({"ticket": "0123abcd", "seed": 4294967296})",
         "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "0123abcd", "seed": -1})", "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "0123abcd", "seed": 1.5})", "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "0123abcd", "seed": "7"})", "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "", "seed": 7})", "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "a\"b", "seed": 7})", "its answer is not a ticket with a seed"},
        {201, R"({"ticket": "a b", "seed": 7})", "its answer is not a ticket with a seed"},
        {201, R"({"seed": 7})", "its answer is not a ticket with a seed"},
        {201, R"([1, 2])", "its answer is not a ticket with a seed"},
        {201, "<html>hello</html>", "its answer is not a ticket with a seed"},
        {429, R"({"error": "rate_limited", "message": "too\nmany"})",
         "it answered HTTP 429 (too?many)", "rate_limited"},
        {409, R"({"error": "attempts_used"})", "it answered HTTP 409", "attempts_used"},
        {409, R"({"error": "Attempts used\n"})", "it answered HTTP 409", ""},
        {404, "Not Found", "it answered HTTP 404"},
    };
    for (const auto& c : cases) {
        // Declared inside the loop, so a row that should leave them empty cannot pass or fail on
        // text from the row before.
        std::string error;
        std::string reason;
        const auto ticket = net::ReadTicketAnswer(c.status, c.body, error, reason);
        EXPECT_EQ(error, c.error) << c.body;
        EXPECT_EQ(reason, c.reason) << c.body;
        EXPECT_EQ(ticket.has_value(), std::string(c.error).empty()) << c.body;
    }
    std::string error;
    std::string reason;
    // The table only shows that a ticket is there; this reads the values, at the largest seed.
    const auto ticket =
        net::ReadTicketAnswer(201, R"({"ticket": "0123abcd", "seed": 4294967295})", error, reason);
    ASSERT_TRUE(ticket);
    EXPECT_EQ(ticket->id, "0123abcd");
    EXPECT_EQ(ticket->seed, 4294967295u);
}

TEST(ScoreMessages, AnAnswerSaysListedRefusedAndWhetherToTryAgain)
{
    // The game number and score expected below come from this submission, since most bodies do not
    // carry them.
    const net::ScoreSubmission game{2, "ann", 4400, "v", "seed 1\n"};
    // A 201 means listed even when the body is no JSON, and a rank that is missing or negative
    // becomes 0. Of the refusals, 429, 502 and 503 may pass with time and are tried again; 409 and
    // 422 are a verdict on the game itself and are not.
    const struct {
        long status;
        const char* body;
        ScoreAnswer::Kind kind;
        int64_t rank;
        const char* reason;
        const char* message;
        bool again;
    } cases[] = {
        {201, R"({"id": "7", "rank": 3, "score": 4400})", ScoreAnswer::Kind::Listed, 3, "", "",
         false},
        {201, "not json", ScoreAnswer::Kind::Listed, 0, "", "", false},
        {201, R"({"rank": -3})", ScoreAnswer::Kind::Listed, 0, "", "", false},
        {422, R"({"error": "score_mismatch", "message": "another score"})",
         ScoreAnswer::Kind::Refused, 0, "score_mismatch", "another score", false},
        {409, R"({"error": "ticket_used", "message": "used"})", ScoreAnswer::Kind::Refused, 0,
         "ticket_used", "used", false},
        // A reason that is not a plain word is not repeated.
        {422, R"({"error": "<b>x</b>", "message": 5})", ScoreAnswer::Kind::Refused, 0, "",
         "it answered HTTP 422", false},
        {503, R"({"error": "busy", "message": "every checker is busy"})",
         ScoreAnswer::Kind::Refused, 0, "busy", "every checker is busy", true},
        {429, R"({"error": "rate_limited", "message": "slow down"})", ScoreAnswer::Kind::Refused, 0,
         "rate_limited", "slow down", true},
        {502, "Bad Gateway", ScoreAnswer::Kind::Refused, 0, "", "it answered HTTP 502", true},
    };
    for (const auto& c : cases) {
        const ScoreAnswer answer = net::ReadSubmissionAnswer(c.status, c.body, game);
        EXPECT_EQ(answer.kind, c.kind) << c.body;
        EXPECT_EQ(answer.game, 2);
        EXPECT_EQ(answer.score, 4400);
        EXPECT_EQ(answer.rank, c.rank) << c.body;
        EXPECT_EQ(answer.reason, c.reason) << c.body;
        EXPECT_EQ(answer.message, c.message) << c.body;
        EXPECT_EQ(net::WorthRetrying(c.status, answer), c.again) << c.body;
    }
    ScoreAnswer noWord;
    EXPECT_TRUE(net::WorthRetrying(0, noWord)) << "nothing came back";
}

TEST(ScoreMessages, OutsideTextBecomesOneShortLine)
{
    EXPECT_EQ(net::OneLine("plain words"), "plain words");
    // Each control character gives its own '?': escape, carriage return, line feed, tab and
    // delete. The "[31m" stays, as plain characters that no longer start a terminal sequence.
    EXPECT_EQ(net::OneLine("\x1b[31mred\r\nnext\t\x7f"), "?[31mred??next??");
    EXPECT_EQ(net::OneLine("caf\xc3\xa9 \xe2\x82\xac"), "caf? ?") << "one '?' a character";
    // The limit counts the dots: 17 characters and "..." make 20. The next check has exactly 20,
    // which stay whole.
    EXPECT_EQ(net::OneLine(std::string(500, 'x'), 20), std::string(17, 'x') + "...");
    EXPECT_EQ(net::OneLine(std::string(20, 'x'), 20), std::string(20, 'x'));
}

TEST(ScoreMessages, ASubmissionCarriesEveryFieldAndSurvivesABadName)
{
    const net::ScoreSubmission game{1, "Ann \"the\" <b>", 4400, "s1-x",
                                    "# Korvald input script\nseed 9\n5 space down\n"};
    const net::PlayerSeed seed{7, 1, 2};
    const net::PlayerPublicKey key = net::PublicKeyOf(seed);
    const auto body = nlohmann::json::parse(net::SubmissionBody("t1", game, seed));
    EXPECT_EQ(body["ticket"], "t1");
    EXPECT_EQ(body["name"], game.name);
    EXPECT_EQ(body["score"], 4400);
    EXPECT_EQ(body["version"], "s1-x");
    EXPECT_EQ(body["recording"], game.recording);
    EXPECT_EQ(body["key"], net::Base64Url(key));
    const auto signature = net::FromBase64Url<64>(body["signature"].get<std::string>());
    ASSERT_TRUE(signature);
    // The message is spelled out here rather than built with SignedMessage, so a change to the
    // layout fails even if signer and checker change together. It has six lines, each ended by a
    // line break, and the recording enters it only as its SHA-256.
    const std::string message = "korvald-score-1\nt1\nAnn \"the\" <b>\n4400\ns1-x\n" +
                                net::Sha256Hex(game.recording) + "\n";
    EXPECT_TRUE(net::SignatureHolds(key, *signature, message));

    // The signature covers the name as it goes, its bad bytes replaced.
    net::ScoreSubmission badName = game;
    // 0xff and 0xfe never occur in UTF-8, and nlohmann's dump throws on them by default, so they
    // must be replaced before or while the body is written.
    badName.name = "A\xff\xfe";
    std::string text;
    ASSERT_NO_THROW(text = net::SubmissionBody("t1", badName, seed));
    const auto sent = nlohmann::json::parse(text);
    // Each bad byte becomes one U+FFFD, whose UTF-8 form is EF BF BD.
    EXPECT_EQ(sent["name"], "A\xef\xbf\xbd\xef\xbf\xbd");
    // Checked against the name read back from the body, the only form a receiver sees; a signature
    // over the raw bytes would not hold.
    EXPECT_TRUE(net::SignatureHolds(
        key, *net::FromBase64Url<64>(sent["signature"].get<std::string>()),
        net::SignedMessage({"t1", sent["name"], 4400, "s1-x", net::Sha256Hex(game.recording)})));
}

TEST(ScoreMessages, ATicketAsksForTheKeyAndTheDay)
{
    const net::PlayerPublicKey key = net::PublicKeyOf(net::PlayerSeed{3});
    const auto plain = nlohmann::json::parse(net::TicketBody(key, {}));
    // Comparing the whole object also shows that a plain ticket has no "daily" member, not even a
    // false one.
    EXPECT_EQ(plain, nlohmann::json({{"key", net::Base64Url(key)}}));
    const auto daily = nlohmann::json::parse(net::TicketBody(key, {true}));
    EXPECT_EQ(daily["daily"], true);
}

}  // namespace

namespace {

TEST(ScoreMessages, TheDaysSeedIsTakenOnlyWhenItIsWhole)
{
    const struct {
        long status;
        const char* body;
        std::optional<uint32_t> seed;
        const char* error;
    } cases[] = {
        {200, R"({"day": "2027-01-04", "seed": 4294967295, "attempts": 3})", 4294967295u, ""},
        {200, R"({"seed": 4294967296})", std::nullopt, "its answer is not a day with a seed"},
        {200, R"({"seed": "7"})", std::nullopt, "its answer is not a day with a seed"},
        {200, "<html>", std::nullopt, "its answer is not a day with a seed"},
        {503, R"({"seed": 7})", std::nullopt, "it answered HTTP 503"},
    };
    for (const auto& c : cases) {
        std::string error;
        // The 503 row has a usable seed and must still give none: the status decides before the
        // body does. Seeds follow the same 32-bit rule as in tickets.
        EXPECT_EQ(net::ReadDailyAnswer(c.status, c.body, error), c.seed) << c.body;
        EXPECT_EQ(error, c.error) << c.body;
    }
}

}  // namespace
