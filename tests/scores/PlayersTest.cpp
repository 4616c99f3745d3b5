// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Players on a real korvald-scores, on each database: a game is listed only with a
// signature of the ticket's own key over what it claims; a name is the first key's,
// with every name that looks like it; the operator frees names and bans keys; a key
// holds only a few unused tickets.
#include <gtest/gtest.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <set>
#include <tuple>

#include "Backends.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "scores/NameSkeleton.h"
#include "scores/Recording.h"
#include "scores/SqlText.h"
#include "scores/Store.h"
#include "scores/Verifier.h"
#include "support/Command.h"

namespace {

// Plays short games, signs them with the keys of test players and posts them to a running server,
// then checks the answers, the tables and the HTML pages, on SQLite and on Postgres. In Players a
// ticket comes first, since it fixes the seed: PlayFor takes it and plays, Send signs the result
// under a name and posts it. Daily runs its servers on a clock read from a file, so a test can
// step over midnight. PlayersMigration starts no server; it builds an older schema by hand and
// opens it with the store.
const std::string kVersion = kSimulationVersion;

// A short game to its game over from `seed`: its recording and its score (played here).
std::pair<std::string, int64_t> ShortGame(uint32_t seed)
{
    // A recording is the seed, then one key change a line with its frame. After the first tap at
    // frame 5, space is tapped every 9 frames from 400 to 697, each tap held for one frame.
    std::string recording = "seed " + std::to_string(seed) + "\n5 space down\n6 space up\n";
    for (int frame = 400; frame < 700; frame += 9) {
        recording +=
            std::to_string(frame) + " space down\n" + std::to_string(frame + 1) + " space up\n";
    }
    GameDir dir;
    const auto previous = std::filesystem::current_path();
    // The game is played in a scratch directory, so relative paths used during play end up there.
    // The working directory belongs to the whole process and has to be put back before the scratch
    // directory's object goes out of scope.
    std::filesystem::current_path(dir.Path());
    const auto played =
        scores::Verify(scores::ParseRecording(recording).script, 0, scores::kMaxRecordingFrames);
    std::filesystem::current_path(previous);
    // The score is of use only if the script reaches its game over; this says so at once if a
    // change to the simulation makes these taps no longer end the game.
    EXPECT_EQ(played.outcome, scores::Verification::Outcome::GameOver);
    return {recording, played.score};
}

class Players : public OnEachDatabase {
protected:
    void SetUp() override
    {
        OnEachDatabase::SetUp();
        // A skip in the base class returns only from its own SetUp, so without this check the
        // server would still be started for a test that is not to run.
        if (IsSkipped()) return;
        // The tests send a game moments after taking its ticket, far sooner than anyone could have
        // played it at normal speed.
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
    // The server chooses the seed, so the ticket is taken before the game is played, and the
    // result belongs to that ticket and that player's key.
    Game PlayFor(const TestPlayer& player)
    {
        auto client = Client();
        Game game;
        game.ticket = TakeTicket(client, player);
        EXPECT_FALSE(game.ticket.id.empty());
        std::tie(game.recording, game.score) = ShortGame(game.ticket.seed);
        return game;
    }

    // The name is part of what is signed, so the body is signed anew on each call. This lets a
    // test send the same game again under another name.
    Reply Send(const TestPlayer& player, const Game& game, const std::string& name)
    {
        auto client = Client();
        return PostJson(
            client, "/api/scores",
            SignedSubmission(player, game.ticket.id, name, game.score, game.recording, kVersion));
    }

    CommandResult Admin(const std::string& arguments) const
    {
        // The arguments go to the shell as written, so reasons with blanks are quoted by the
        // caller.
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
    // A null value takes the field out and does not send a JSON null; the cases without a key or a
    // signature are made this way.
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
    // The one body that is right in every part. The cases below mostly change one field of it, so
    // each refusal has one cause.
    const std::string good =
        SignedSubmission(ann, game.ticket.id, "ann", game.score, game.recording, kVersion);
    const std::string signature = nlohmann::json::parse(good)["signature"];
    std::string flipped = signature;
    // Another letter of the same alphabet keeps the signature readable, so the answer has to be
    // bad_signature and not parse_error.
    flipped[10] = flipped[10] == 'A' ? 'B' : 'A';
    // Bob signs the very same claims, but the body will still carry Ann's key, so the signature is
    // a good one of the wrong key.
    const std::string bobsSignature = nlohmann::json::parse(SignedSubmission(
        bob, game.ticket.id, "ann", game.score, game.recording, kVersion))["signature"];
    // This and the next two are Ann's own signatures over a claim that differs from the body: a
    // score one higher, a longer name, a recording with one more line break.
    const std::string otherScore = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "ann", game.score + 1, game.recording, kVersion))["signature"];
    const std::string otherName = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "anne", game.score, game.recording, kVersion))["signature"];
    const std::string otherRecording = nlohmann::json::parse(SignedSubmission(
        ann, game.ticket.id, "ann", game.score, game.recording + "\n", kVersion))["signature"];
    // The cases show three kinds of refusal. A key or signature that cannot be read is a
    // parse_error: 42 characters hold only 31 bytes, and 84 hold 63. A readable signature that
    // does not fit the claims is a bad_signature. A body signed correctly throughout by Bob, but
    // for Ann's ticket, gets the same 404 as a ticket that does not exist.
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
    // The ticket still lists its game after all these refusals, so none of them used it up.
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
    // The daily field must be a real true or false; the number 1 is refused and not taken as true.
    const Reply notBool =
        PostJson(client, "/api/tickets", nlohmann::json{{"key", ann.Key()}, {"daily", 1}}.dump());
    EXPECT_EQ(notBool.body.value("error", ""), "parse_error") << notBool.text;
}

TEST_P(Players, ANameIsTheFirstKeysWithEveryNameThatLooksLikeIt)
{
    const TestPlayer ann = PlayerNumber(1);
    const TestPlayer bob = PlayerNumber(2);
    // Ann's listing makes the name hers. Each spelling tried by Bob below has the same skeleton as
    // this one.
    ASSERT_EQ(Send(ann, PlayFor(ann), "Bob").status, 201);

    // One ticket of Bob's tries each: a refused name leaves the ticket unused.
    const Game bobs = PlayFor(bob);
    for (const char* name : {"Bob", "bob", "BOB", "\xd0\x92ob", "B0b"}) {
        const Reply reply = Send(bob, bobs, name);
        EXPECT_EQ(reply.status, 409) << name << ": " << reply.text;
        EXPECT_EQ(reply.body.value("error", ""), "name_taken") << name;
        EXPECT_NE(reply.body.value("message", "").find("choose another name"), std::string::npos);
    }
    // The same game that was refused five times is listed under a free name.
    EXPECT_EQ(Send(bob, bobs, "Carol").status, 201);

    // A key keeps every name it has listed under.
    EXPECT_EQ(Send(ann, PlayFor(ann), "bob").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Ann").status, 201);
    EXPECT_EQ(Send(ann, PlayFor(ann), "Bob").status, 201);
    // The rule works both ways: Carol is Bob's since he listed under it, so Ann is refused.
    EXPECT_EQ(Send(ann, PlayFor(ann), "Carol").body.value("error", ""), "name_taken");

    // Released, a name is the next key's.
    CommandResult released = Admin("release-name B0B 'asked by mail'");
    // The operator typed B0B and the name listed was Bob: a release goes by the look of a name,
    // too. A name that nobody holds ends with exit code 1.
    EXPECT_EQ(released.exitCode, 0) << released.output;
    EXPECT_EQ(Admin("release-name Nobody").exitCode, 1);
    EXPECT_EQ(Send(bob, PlayFor(bob), "Bob").status, 201);
    // After the release Bob listed first, so the name is now his and its former holder is refused,
    // though her games under it stay in the table.
    EXPECT_EQ(Send(ann, PlayFor(ann), "Bob").body.value("error", ""), "name_taken");

    // A banned key gets no ticket, and a ticket it holds lists nothing.
    const Game held = PlayFor(bob);
    // The ticket in held had to be taken before the ban, since a banned key gets no new one.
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
    // Listed so far are Ann's games as Bob, bob, Ann and Bob again, and Bob's as Carol and Bob,
    // which makes 6. The ban refuses new games but leaves the old ones in place.
    EXPECT_EQ(Get(client, "/api/scores").body.value("total", -1), 6);
}

TEST_P(Players, AFourthUnusedTicketVoidsTheOldest)
{
    const TestPlayer ann = PlayerNumber(1);
    auto client = Client();
    std::vector<TicketInfo> tickets;
    // A key holds at most three unused tickets, so taking the fourth drops the first of these.
    for (int i = 0; i < 4; ++i) tickets.push_back(TakeTicket(client, ann));
    const TicketInfo others = TakeTicket(client, PlayerNumber(2));
    // A recording of another seed tells a ticket that is there from one that is not.
    const auto known = [&](const TicketInfo& ticket, const TestPlayer& player) {
        const std::string recording = "seed " + std::to_string(ticket.seed + 1) + "\n";
        // Nothing gets listed by this probe: a ticket that is found answers seed_mismatch, one
        // that is gone answers ticket_unknown. The signature has to be good, or the answer would
        // be about that.
        return PostJson(client, "/api/scores",
                        SignedSubmission(player, ticket.id, "ann", 0, recording, kVersion))
            .body.value("error", "");
    };
    EXPECT_EQ(known(tickets[0], ann), "ticket_unknown");
    for (int i = 1; i < 4; ++i) EXPECT_EQ(known(tickets[i], ann), "seed_mismatch") << i;
    // The limit is counted for each key by itself; five tickets were handed out in all and this
    // key has only one.
    EXPECT_EQ(known(others, PlayerNumber(2)), "seed_mismatch") << "another key's stays";
}

// One row a player: a key's best game, under whichever of its names; a name listed before
// keys (no key) is a player of its own.
TEST_P(Players, TheBestOfEachPlayerAndAPlayersOwnPage)
{
    const TestPlayer ann = PlayerNumber(1);
    const TestPlayer bob = PlayerNumber(2);
    std::vector<std::string> annsIds;
    // Three games under two names, all signed by one key, so they are one player. The ids are kept
    // in the order of listing for the checks on order below.
    for (const char* name : {"Ann", "Annie", "Ann"}) {
        const Reply listed = Send(ann, PlayFor(ann), name);
        ASSERT_EQ(listed.status, 201) << listed.text;
        annsIds.push_back(listed.body["id"]);
    }
    ASSERT_EQ(Send(bob, PlayFor(bob), "Bob").status, 201);
    auto client = Client();
    const Reply all = Get(client, "/api/scores");
    ASSERT_EQ(all.body.value("total", -1), 4);
    const Reply best = Get(client, "/api/scores?best=1");
    ASSERT_EQ(best.status, 200) << best.text;
    // Four games by two keys give two rows. Ann's row may carry either of her names, depending on
    // which game scored best, so only Bob's name is checked.
    EXPECT_EQ(best.body.value("total", -1), 2) << best.text;
    ASSERT_EQ(best.body["entries"].size(), 2u);
    std::set<std::string> names;
    for (const auto& entry : best.body["entries"]) names.insert(entry["name"]);
    EXPECT_EQ(names.count("Bob"), 1u) << best.text;
    EXPECT_EQ(best.body["entries"][0]["rank"], 1);
    EXPECT_EQ(best.body["entries"][1]["rank"], 2);
    EXPECT_EQ(Get(client, "/api/scores?best=2").body.value("error", ""), "parse_error");

    // Any of a key's names (or one that looks like it) shows the key's every game.
    const Reply page = Get(client, "/api/players/annie");
    ASSERT_EQ(page.status, 200) << page.text;
    // The address said annie; the page shows the name as it was listed. The 3 games include the
    // two listed under Ann, because the name leads to the key and the key to its games.
    EXPECT_EQ(page.body["name"], "Annie");
    EXPECT_EQ(page.body["fingerprint"], ann.Fingerprint());
    EXPECT_EQ(page.body["games"], 3);
    ASSERT_EQ(page.body["entries"].size(), 3u);
    EXPECT_EQ(page.body["entries"][0]["id"], annsIds[2]) << "newest first";
    EXPECT_EQ(page.body["entries"][2]["id"], annsIds[0]);
    EXPECT_TRUE(page.body["best"].is_object());
    EXPECT_GE(page.body["best"]["rank"].get<int>(), 1);
    // The games come newest first, so skipping one and taking one gives the middle of the three.
    const Reply second = Get(client, "/api/players/Ann?offset=1&limit=1");
    ASSERT_EQ(second.body["entries"].size(), 1u);
    EXPECT_EQ(second.body["entries"][0]["id"], annsIds[1]);
    EXPECT_EQ(Get(client, "/api/players/Nobody").status, 404);
    // %00 stands for a zero byte, which no accepted name holds; it gets the same 404 as an unknown
    // name.
    EXPECT_EQ(Get(client, "/api/players/%00").status, 404);
    EXPECT_EQ(Get(client, "/api/players/Ann?limit=0").body.value("error", ""), "parse_error");

    // The page in HTML: every value escaped, a link to each game's replay, no script.
    ASSERT_EQ(Send(bob, PlayFor(bob), "<i>Zed&Co</i>").status, 201);
    // The name in percent encoding. Its slash is written %2F, so it stays within one part of the
    // path. The link in the score table is compared with this same text below, so the server has
    // to encode a name in just this way.
    const std::string address = "/players/%3Ci%3EZed%26Co%3C%2Fi%3E";
    const auto html = client.Get(address.c_str());
    ASSERT_TRUE(html);
    EXPECT_EQ(html->status, 200) << html->body;
    // The name must appear with its markup escaped, and the raw tag must appear nowhere on the
    // page.
    EXPECT_NE(html->body.find("&lt;i&gt;Zed&amp;Co&lt;/i&gt;"), std::string::npos) << html->body;
    EXPECT_EQ(html->body.find("<i>"), std::string::npos);
    EXPECT_EQ(html->body.find("<script"), std::string::npos);
    EXPECT_NE(html->body.find(bob.Fingerprint()), std::string::npos);
    EXPECT_NE(html->get_header_value("Content-Security-Policy").find("default-src 'none'"),
              std::string::npos);
    size_t watches = 0;
    // Each hit is one link to a replay; the next search starts one character after the last hit,
    // and the loop ends when there is none.
    for (size_t at = html->body.find(">Watch<"); at != std::string::npos;
         at = html->body.find(">Watch<", at + 1)) {
        ++watches;
    }
    EXPECT_EQ(watches, 2u) << "Bob's every game, under both names";
    const auto table = client.Get("/scores");
    ASSERT_TRUE(table);
    EXPECT_NE(table->body.find("href=\"" + address + "\""), std::string::npos) << table->body;
    const auto nobody = client.Get("/players/Nobody");
    ASSERT_TRUE(nobody);
    EXPECT_EQ(nobody->status, 404);
}

INSTANTIATE_TEST_SUITE_P(Databases, Players, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace

namespace {

// 24 * 60 * 60 * 1000. Unix time gives every UTC day this length, so adding it to one midnight
// gives the next.
constexpr int64_t kDayMs = 86'400'000;
// 2027-01-04, a Monday, 00:00 UTC.
constexpr int64_t kMonday = 20822 * kDayMs;

// Servers on a test clock: the time is what the test writes.
class Daily : public OnEachDatabase {
protected:
    // Both tests write the time before the first server starts, and again while servers run to
    // move them into the next day.
    void SetTime(int64_t ms) const { clock_.Write("now", std::to_string(ms) + "\n"); }

    // May be called more than once in a test: the servers then share one database and one clock.
    // The caller owns the server. A failed start marks the test as failed but still returns the
    // object.
    std::unique_ptr<ServerProcess> Start() const
    {
        auto server = std::make_unique<ServerProcess>(
            database_->Where(), std::vector<std::string>{"--relax-real-time", "--test-clock-file",
                                                         (clock_ / "now").string()});
        EXPECT_TRUE(server->Started()) << server->Log();
        return server;
    }

    // A member of the fixture, so the clock's directory outlasts the servers, which are locals of
    // the tests.
    GameDir clock_{false};
};

// Gives the whole reply and not just the ticket, because the tests also look at refusals such as
// attempts_used.
Reply DailyTicket(httplib::Client& client, const TestPlayer& player)
{
    return PostJson(client, "/api/tickets",
                    nlohmann::json{{"key", player.Key()}, {"daily", true}}.dump());
}

TEST_P(Daily, OneSeedADayForEveryServerOnTheDatabaseAndNoneBeforeItsDay)
{
    SetTime(kMonday + 1000);
    auto first = Start();
    // The second server shares only the database and the clock with the first, so an equal seed
    // must come from what they share and not from one server's memory.
    auto second = Start();
    auto a = first->Client();
    auto b = second->Client();
    const Reply monday = Get(a, "/api/daily");
    ASSERT_EQ(monday.status, 200) << monday.text;
    EXPECT_EQ(monday.body["day"], "2027-01-04");
    EXPECT_EQ(monday.body["attempts"], 3);
    // The end is the midnight that starts the next day, so 00:00:00 itself already belongs to
    // Tuesday.
    EXPECT_EQ(monday.body["ends"], "2027-01-05T00:00:00Z");
    EXPECT_EQ(Get(b, "/api/daily").body["seed"], monday.body["seed"]);
    const Reply ticket = DailyTicket(b, PlayerNumber(1));
    ASSERT_EQ(ticket.status, 201) << ticket.text;
    EXPECT_EQ(ticket.body["seed"], monday.body["seed"]);
    EXPECT_EQ(ticket.body["day"], "2027-01-04");

    // Tuesday's seed is another, and nothing served on Monday told it.
    SetTime(kMonday + kDayMs);
    const Reply tuesday = Get(a, "/api/daily");
    EXPECT_EQ(tuesday.body["day"], "2027-01-05");
    EXPECT_NE(tuesday.body["seed"], monday.body["seed"]);
    // Both servers move to the new day without a restart and again agree on its seed.
    EXPECT_EQ(Get(b, "/api/daily").body["seed"], tuesday.body["seed"]);
    // The server is stopped before its log is searched, so the log is complete by then.
    first->Stop();
    EXPECT_EQ(first->Log().find(" seed"), std::string::npos) << "the log says no seed";
}

TEST_P(Daily, ThreeAttemptsAKeyADayAndAGameCountsForItsTicketsDay)
{
    SetTime(kMonday + kDayMs - 60'000);  // Monday, 23:59:00
    auto server = Start();
    auto client = server->Client();
    const TestPlayer ann = PlayerNumber(1);
    std::vector<TicketInfo> tickets;
    for (int i = 0; i < 3; ++i) {
        const Reply ticket = DailyTicket(client, ann);
        ASSERT_EQ(ticket.status, 201) << i << ": " << ticket.text;
        tickets.push_back({ticket.body["ticket"], ticket.body["seed"]});
    }
    const Reply fourth = DailyTicket(client, ann);
    // The limit counts tickets taken, not games sent: none of the three has been played yet, and
    // the fourth is refused all the same.
    EXPECT_EQ(fourth.status, 409) << fourth.text;
    EXPECT_EQ(fourth.body.value("error", ""), "attempts_used");
    EXPECT_EQ(DailyTicket(client, PlayerNumber(2)).status, 201) << "another key has its own";
    const TicketInfo plain = TakeTicket(client, ann);
    EXPECT_FALSE(plain.id.empty()) << "a plain ticket is no attempt";
    // Nor does it void one: the key's fourth unused ticket, but the day's tickets are the
    // attempts' to cap. (A recording of another seed tells a ticket that is there.)
    const std::string otherSeed = "seed " + std::to_string(tickets[0].seed + 1) + "\n";
    EXPECT_EQ(PostJson(client, "/api/scores",
                       SignedSubmission(ann, tickets[0].id, "ann", 0, otherSeed, kVersion))
                  .body.value("error", ""),
              "seed_mismatch");

    // The game ends at 23:59:59 and is sent at 00:00:05: it is Monday's.
    const auto [recording, score] = ShortGame(tickets[2].seed);
    // The clock goes from 23:59:00 straight to 00:00:05 of Tuesday. The game must go to the day of
    // its ticket, not to the day on which it is sent.
    SetTime(kMonday + kDayMs + 5000);
    const Reply sent =
        PostJson(client, "/api/scores",
                 SignedSubmission(ann, tickets[2].id, "ann", score, recording, kVersion));
    ASSERT_EQ(sent.status, 201) << sent.text;
    const Reply monday = Get(client, "/api/scores?period=daily&day=2027-01-04");
    ASSERT_EQ(monday.status, 200) << monday.text;
    EXPECT_EQ(monday.body.value("total", -1), 1) << monday.text;
    // With no day given the table is today's. By the test's clock that is Tuesday, which has no
    // game, so the total is 0.
    EXPECT_EQ(Get(client, "/api/scores?period=daily").body.value("total", -1), 0) << "today";
    EXPECT_EQ(Get(client, "/api/scores?period=daily&day=2027-01-05").body.value("total", -1), 0);
    // A month of one digit, a day that February does not have, a text that is no date, and no text
    // at all. Each is an error; not even the empty one falls back to today.
    for (const char* bad : {"2027-1-04", "2027-02-30", "x", ""}) {
        EXPECT_EQ(
            Get(client, std::string("/api/scores?period=daily&day=") + bad).body.value("error", ""),
            "parse_error")
            << bad;
    }
    // A day goes only with the daily period; with another one it is refused and not ignored.
    EXPECT_EQ(Get(client, "/api/scores?period=all&day=2027-01-04").body.value("error", ""),
              "parse_error");

    // The table page's Daily tab shows a day's games, today's by default.
    const auto page = client.Get("/scores?period=daily&day=2027-01-04");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("daily challenge of 2027-01-04"), std::string::npos) << page->body;
    EXPECT_NE(page->body.find(">Watch<"), std::string::npos);
    // The page links to the day before, with the & between the parameters escaped as HTML needs
    // it.
    EXPECT_NE(page->body.find("period=daily&amp;day=2027-01-03"), std::string::npos);
    const auto badDay = client.Get("/scores?period=daily&day=2027-13-01");
    ASSERT_TRUE(badDay);
    EXPECT_EQ(badDay->status, 400);

    // A daily run lists its first game alone; a new day brings three more attempts.
    const auto [again, againScore] = ShortGame(tickets[2].seed);
    // Sends a longer recording for the ticket that has already listed a game, claiming a score one
    // higher that was never played here. The answer is ticket_used, so it does not depend on
    // whether that score is right.
    const Reply second = PostJson(client, "/api/scores",
                                  SignedSubmission(ann, tickets[2].id, "ann", againScore + 1,
                                                   again + "9000 space down\n", kVersion));
    EXPECT_EQ(second.body.value("error", ""), "ticket_used") << second.text;
    // It is Tuesday by now, so Monday's three tickets no longer count against the key.
    EXPECT_EQ(DailyTicket(client, ann).status, 201);
}

INSTANTIATE_TEST_SUITE_P(Databases, Daily, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace

namespace {

// A table of before keys: the names in it are reserved as it gets keys, and only the
// operator frees one.
class PlayersMigration : public OnEachDatabase {};

TEST_P(PlayersMigration, NamesListedBeforeKeysAreReservedUntilReleased)
{
    const std::string& path = database_->Where();
    const bool sqlite = GetParam() == Backend::Sqlite;
    // The older database is built by hand: each migration's SQL is followed by a row that marks
    // its version as done, so that opening the store later applies only what comes after.
    std::string sql = "CREATE TABLE schema_migrations (version INTEGER PRIMARY KEY);";
    for (const scores::sql::Migration& m :
         sqlite ? scores::sql::kSqliteMigrations : scores::sql::kPostgresMigrations) {
        // Stops before the migration that reserves names, so that one is still to be run. This
        // relies on the list being in rising order of version.
        if (m.version >= scores::sql::kReserveNamesAt) break;
        sql += m.sql;
        sql += ";INSERT INTO schema_migrations VALUES (" + std::to_string(m.version) + ");";
    }
    // One entry listed as Bob in the form the table had before keys. This is the name that the
    // migration has to find and reserve.
    sql +=
        "INSERT INTO tickets (id, seed, issued_ms) VALUES ('t', 1, 0);"
        "INSERT INTO entries (ticket, game, name, score, frames, verified_ms, recording) "
        "VALUES ('t', 0, 'Bob', 10, 100, 0, 'seed 1');";
    if (sqlite) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        // sqlite3_exec runs all the statements in the one string. An error text is allocated by
        // SQLite and must go back through sqlite3_free, which accepts null when there was none.
        EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
            << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    } else {
        PGconn* db = PQconnectdb(path.c_str());
        // PQexec runs the whole string and returns only the last result. It stops at the first
        // statement that fails and returns that error, so one check covers them all.
        PGresult* done = PQexec(db, sql.c_str());
        EXPECT_EQ(PQresultStatus(done), PGRES_COMMAND_OK) << PQresultErrorMessage(done);
        PQclear(done);
        PQfinish(db);
    }
    // Opening the store brings the schema up to date, and the name is reserved in that step. The
    // connection used for the setup is closed by now.
    const auto store = scores::OpenStore(path);
    store->AddTicket({"u", 1, 0, 0, "key", 1});
    // Tries to list game 0 of the one ticket under a given name, with the skeleton worked out as
    // the store expects it. It is called before and after the release, so the first refusal must
    // leave the ticket unused.
    const auto listing = [&](const std::string& name) {
        return store->AddEntry(
            {"u", 0, name, 5, 100, 1, "seed 1", "key", scores::NameSkeleton(name).value()});
    };
    const scores::EntryAdded taken = listing("B0B");
    EXPECT_EQ(taken.outcome, scores::EntryAdded::Outcome::NameTaken);
    // Tells a name set aside by the migration from one that another key has taken; the outcome is
    // NameTaken here too.
    EXPECT_TRUE(taken.reserved);
    // The holder is found by skeleton, so bob leads to the entry's own spelling, Bob.
    const auto holder = store->FindName(scores::NameSkeleton("bob").value());
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name, "Bob");
    EXPECT_EQ(holder->key, "");
    EXPECT_EQ(store->GamesOf(*holder, 0, 10).total, 1) << "a reserved name is its own player";

    EXPECT_TRUE(store->ReleaseName(scores::NameSkeleton("bob").value(), "bob", 5, "asked"));
    // The same ticket, key and name that were refused above are accepted, so the release is what
    // made the difference.
    EXPECT_EQ(listing("B0B").outcome, scores::EntryAdded::Outcome::Listed);
}

INSTANTIATE_TEST_SUITE_P(Databases, PlayersMigration,
                         ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
