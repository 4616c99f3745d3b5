// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Players on a real korvald-scores, on each database: a game is listed only with a
// signature of the ticket's own key over what it claims; a name is the first key's,
// with every name that looks like it; the operator frees names and bans keys; a key
// holds only a few unused tickets.
#include <gtest/gtest.h>

#include "Backends.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "scores/Recording.h"
#include "scores/Verifier.h"
#include "support/Command.h"

namespace {

const std::string kVersion = kSimulationVersion;

class Players : public OnEachDatabase {
protected:
    void SetUp() override
    {
        OnEachDatabase::SetUp();
        if (IsSkipped()) return;
        server_ = std::make_unique<ServerProcess>(database_->Where(),
                                                  std::vector<std::string>{"--relax-real-time"});
        ASSERT_TRUE(server_->Started()) << server_->Log();
    }

    httplib::Client Client() const { return server_->Client(); }

    // A short game over for the ticket's seed: its recording and its score.
    struct Game {
        TicketInfo ticket;
        std::string recording;
        int64_t score = 0;
    };
    Game PlayFor(const TestPlayer& player)
    {
        auto client = Client();
        Game game;
        game.ticket = TakeTicket(client, player);
        EXPECT_FALSE(game.ticket.id.empty());
        std::string keys = "5 space down\n6 space up\n";
        for (int frame = 400; frame < 700; frame += 9) {
            keys +=
                std::to_string(frame) + " space down\n" + std::to_string(frame + 1) + " space up\n";
        }
        game.recording = "seed " + std::to_string(game.ticket.seed) + "\n" + keys;
        GameDir dir;
        const auto previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path());
        const auto played = scores::Verify(scores::ParseRecording(game.recording).script, 0,
                                           scores::kMaxRecordingFrames);
        std::filesystem::current_path(previous);
        EXPECT_EQ(played.outcome, scores::Verification::Outcome::GameOver);
        game.score = played.score;
        return game;
    }

    Reply Send(const TestPlayer& player, const Game& game, const std::string& name)
    {
        auto client = Client();
        return PostJson(
            client, "/api/scores",
            SignedSubmission(player, game.ticket.id, name, game.score, game.recording, kVersion));
    }

    CommandResult Admin(const std::string& arguments) const
    {
        return RunCommand(ShellQuote(KORVALD_SCORES_BINARY) + " admin --db " +
                              ShellQuote(database_->Where()) + " " + arguments + " 2>&1",
                          "korvald-scores admin");
    }

    std::unique_ptr<ServerProcess> server_;
};

// The submission's body with one field set to `value`.
std::string With(const std::string& body, const std::string& field, const nlohmann::json& value)
{
    nlohmann::json j = nlohmann::json::parse(body);
    if (value.is_null()) {
        j.erase(field);
    } else {
        j[field] = value;
    }
    return j.dump();
}

TEST_P(Players, OnlyTheTicketsKeySigningWhatItClaimsIsListed)
{
    const TestPlayer ann = PlayerNumber(1);
    const TestPlayer bob = PlayerNumber(2);
    const Game game = PlayFor(ann);
    const std::string good =
        SignedSubmission(ann, game.ticket.id, "ann", game.score, game.recording, kVersion);
    const std::string signature = nlohmann::json::parse(good)["signature"];
    std::string flipped = signature;
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    const std::string bobsSignature = nlohmann::json::parse(SignedSubmission(
        bob, game.ticket.id, "ann", game.score, game.recording, kVersion))["signature"];
    const std::string otherScore = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "ann", game.score + 1, game.recording, kVersion))["signature"];
    const std::string otherName = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "anne", game.score, game.recording, kVersion))["signature"];
    const std::string otherRecording = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "ann", game.score, game.recording + "\n", kVersion))["signature"];
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    } cases[] = {
        {"no key", With(good, "key", nullptr), 400, "parse_error"},
        {"no signature", With(good, "signature", nullptr), 400, "parse_error"},
        {"a key of 31 bytes", With(good, "key", ann.Key().substr(0, 42)), 400, "parse_error"},
        {"a key padded", With(good, "key", ann.Key() + "="), 400, "parse_error"},
        {"a key in standard base64", With(good, "key", std::string(42, 'A') + "+"), 400,
         "parse_error"},
        {"a signature of 63 bytes", With(good, "signature", signature.substr(0, 84)), 400,
         "parse_error"},
        {"a signature that is a number", With(good, "signature", 5), 400, "parse_error"},
        {"a changed signature", With(good, "signature", flipped), 400, "bad_signature"},
        {"another key's signature", With(good, "signature", bobsSignature), 400, "bad_signature"},
        {"a signature over another score", With(good, "signature", otherScore), 400,
         "bad_signature"},
        {"a signature over another name", With(good, "signature", otherName), 400, "bad_signature"},
        {"a signature over another recording", With(good, "signature", otherRecording), 400,
         "bad_signature"},
        {"the whole of it another key's",
         SignedSubmission(bob, game.ticket.id, "bob", game.score, game.recording, kVersion), 404,
         "ticket_unknown"},
    };
    auto client = Client();
    for (const auto& c : cases) {
        const Reply reply = PostJson(client, "/api/scores", c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
        EXPECT_EQ(reply.body.value("error", ""), c.reason) << c.what << ": " << reply.text;
    }
    EXPECT_EQ(Get(client, "/api/scores").body.value("total", -1), 0);
    const Reply listed = PostJson(client, "/api/scores", good);
    EXPECT_EQ(listed.status, 201) << listed.text;

    // A ticket is asked for a key.
    const struct {
        const char* body;
        const char* what;
    } tickets[] = {
        {"", "an empty body"},
        {"{}", "no key"},
        {R"({"key": 5})", "a key that is a number"},
        {R"({"key": "abc"})", "a short key"},
    };
    for (const auto& t : tickets) {
        const Reply reply = PostJson(client, "/api/tickets", t.body);
        EXPECT_EQ(reply.status, 400) << t.what << ": " << reply.text;
        EXPECT_EQ(reply.body.value("error", ""), "parse_error") << t.what;
    }
    const Reply notBool =
        PostJson(client, "/api/tickets", nlohmann::json{{"key", ann.Key()}, {"daily", 1}}.dump());
    EXPECT_EQ(notBool.body.value("error", ""), "parse_error") << notBool.text;
}

TEST_P(Players, ANameIsTheFirstKeysWithEveryNameThatLooksLikeIt)
{
    const TestPlayer ann = PlayerNumber(1);
    const TestPlayer bob = PlayerNumber(2);
    ASSERT_EQ(Send(ann, PlayFor(ann), "Bob").status, 201);

    // One ticket of Bob's tries each: a refused name leaves the ticket unused.
    const Game bobs = PlayFor(bob);
    for (const char* name : {"Bob", "bob", "BOB", "\xd0\x92ob", "B0b"}) {
        const Reply reply = Send(bob, bobs, name);
        EXPECT_EQ(reply.status, 409) << name << ": " << reply.text;
        EXPECT_EQ(reply.body.value("error", ""), "name_taken") << name;
        EXPECT_NE(reply.body.value("message", "").find("choose another name"), std::string::npos);
    }
    EXPECT_EQ(Send(bob, bobs, "Carol").status, 201);

    // A key keeps every name it has listed under.
    EXPECT_EQ(Send(ann, PlayFor(ann), "bob").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Ann").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Bob").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Carol").body.value("error", ""), "name_taken");

    // Released, a name is the next key's.
    CommandResult released = Admin("release-name B0B 'asked by mail'");
    EXPECT_EQ(released.exitCode, 0) << released.output;
    EXPECT_EQ(Admin("release-name Nobody").exitCode, 1);
    EXPECT_EQ(Send(bob, PlayFor(bob), "Bob").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Bob").body.value("error", ""), "name_taken");

    // A banned key gets no ticket, and a ticket it holds lists nothing.
    const Game held = PlayFor(bob);
    const CommandResult banned = Admin("ban-key " + bob.Key() + " cheating");
    EXPECT_EQ(banned.exitCode, 0) << banned.output;
    EXPECT_EQ(Admin("ban-key not-a-key").exitCode, 1);
    auto client = Client();
    const Reply ticket =
        PostJson(client, "/api/tickets", nlohmann::json{{"key", bob.Key()}}.dump());
    EXPECT_EQ(ticket.status, 403) << ticket.text;
    EXPECT_EQ(ticket.body.value("error", ""), "key_banned");
    const Reply game = Send(bob, held, "Carol");
    EXPECT_EQ(game.status, 403) << game.text;
    EXPECT_EQ(game.body.value("error", ""), "key_banned");
    EXPECT_EQ(Get(client, "/api/scores").body.value("total", -1), 6);
}

TEST_P(Players, AFourthUnusedTicketVoidsTheOldest)
{
    const TestPlayer ann = PlayerNumber(1);
    auto client = Client();
    std::vector<TicketInfo> tickets;
    for (int i = 0; i < 4; ++i) tickets.push_back(TakeTicket(client, ann));
    const TicketInfo others = TakeTicket(client, PlayerNumber(2));
    // A recording of another seed tells a ticket that is there from one that is not.
    const auto known = [&](const TicketInfo& ticket, const TestPlayer& player) {
        const std::string recording = "seed " + std::to_string(ticket.seed + 1) + "\n";
        return PostJson(client, "/api/scores",
                        SignedSubmission(player, ticket.id, "ann", 0, recording, kVersion))
            .body.value("error", "");
    };
    EXPECT_EQ(known(tickets[0], ann), "ticket_unknown");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(known(tickets[i], ann), "seed_mismatch") << i;
    EXPECT_EQ(known(others, PlayerNumber(2)), "seed_mismatch") << "another key's stays";
}

INSTANTIATE_TEST_SUITE_P(Databases, Players, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
