// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A real korvald-scores on loopback, on SQLite and (when the test command has started
// one) on PostgreSQL: every tampered submission is refused with its own reason and
// nothing is stored; real recordings of the desktop game are listed with the scores the
// game showed.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "Backends.h"
#include "ScoresSupport.h"
#include "game/SimulationVersion.h"
#include "scores/Recording.h"
#include "scores/Store.h"
#include "scores/Verifier.h"

namespace {

// Runs the score server as a real process and checks its HTTP answers, once for each database
// backend. Most tests take a ticket, record or write a game with the ticket's seed, submit it
// signed, and compare the answer's status and error with what that game deserves; the total of the
// all-time table then shows what was stored. The database belongs to the fixture, so two servers
// started in one test share tickets and entries, and a store opened directly sees the same rows.
// The ticket has to come before the recording, because its seed decides how the game goes.
class Scores : public OnEachDatabase {
protected:
    // Games are recorded far faster than they would be played, hence the default flag. Arguments
    // given by a test replace it, so a test that needs it must name it again.
    std::unique_ptr<ServerProcess> Start(std::vector<std::string> args = {"--relax-real-time"})
    {
        auto server = std::make_unique<ServerProcess>(database_->Where(), std::move(args));
        // EXPECT, because gtest's ASSERT macros cannot be used in a function that returns a value.
        // The log tells why the server did not come up.
        EXPECT_TRUE(server->Started()) << server->Log();
        return server;
    }

    static int64_t Total(httplib::Client& client)
    {
        // The -1 stands for an answer without a total, so a failed request cannot pass for an
        // empty table.
        return Get(client, "/api/scores?period=all").body.value("total", int64_t{-1});
    }
};

// The processes whose parent is `parent` (the server's checkers).
std::vector<pid_t> ChildrenOf(pid_t parent)
{
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        // Process folders in /proc are named by their number; the other entries are skipped.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        // A process may end between the listing and this read, which is no error here.
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...: the name may hold spaces, so read after its ')'.
        const size_t close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t ppid = 0;
        if (rest >> state >> ppid && ppid == parent) children.push_back(std::stoi(name));
    }
    return children;
}

// Plays the recording in this process (in a scratch folder with the art) and says
// which score its first game reaches.
int64_t ScoreHere(const std::string& recording)
{
    GameDir dir;
    const auto previous = std::filesystem::current_path();
    // The working directory belongs to the whole process, so this must not run beside threads that
    // rely on it. It is put back before the scratch folder goes out of scope.
    std::filesystem::current_path(dir.Path());
    const auto parsed = scores::ParseRecording(recording);
    const auto played = scores::Verify(parsed.script, 0, scores::kMaxRecordingFrames);
    std::filesystem::current_path(previous);
    // A game that does not reach its game over gives -1, which callers can tell from a score
    // because real scores are not negative.
    return played.outcome == scores::Verification::Outcome::GameOver ? played.score : -1;
}

// The recording with the key change of line `index` (counting key lines only) and the
// one after it moved a frame later.
std::string MoveKeyLine(const std::string& recording, size_t index)
{
    std::istringstream in(recording);
    std::string line, out;
    size_t keyLine = 0;
    while (std::getline(in, line)) {
        // Key lines start with their frame number; the seed and version lines do not, so they are
        // copied and not counted. The cast is needed because isdigit is undefined for negative
        // char values.
        if (!line.empty() && std::isdigit(static_cast<unsigned char>(line[0]))) {
            if (keyLine == index || keyLine == index + 1) {
                const size_t space = line.find(' ');
                // Moving the press and its release together keeps the press's length: "400 space
                // down" and "401 space up" become 401 and 402, still before the next press at 408.
                line = std::to_string(std::stol(line.substr(0, space)) + 1) + line.substr(space);
            }
            ++keyLine;
        }
        out += line + "\n";
    }
    return out;
}

// One ticket serves for every refusal and then for the accepted game, so the test also shows that
// a refused submission does not use the ticket up.
TEST_P(Scores, TamperedSubmissionsAreRefusedEachWithItsReasonAndNothingIsStored)
{
    auto server = Start();
    auto client = server->Client();
    const TicketInfo ticket = TakeTicket(client);
    ASSERT_FALSE(ticket.id.empty());
    const DesktopGame game = RecordDesktopGame(ticket.seed, OneGameKeys(), kOneGameFrames);
    // The cases below rest on one known score, so a run without exactly one game over stops the
    // test here.
    ASSERT_EQ(game.gameOvers.size(), 1u) << "seed " << ticket.seed;
    const int64_t score = game.gameOvers[0];
    const std::string& rec = game.recording;

    // A key moved by one frame where that changes the game.
    std::string moved;
    for (size_t line = 2; line < 60 && moved.empty(); line += 2) {
        const std::string candidate = MoveKeyLine(rec, line);
        if (ScoreHere(candidate) != score) moved = candidate;
    }
    ASSERT_FALSE(moved.empty()) << "no one-frame move changed this game's score";

    const std::string v = kSimulationVersion;
    const std::string overFrame = std::to_string(game.gameOverFrames[0]);
    // With the game over at frame 3000 this adds "2980 close". That is after the last shot, so the
    // keys are complete and just the end of the game is cut off.
    const std::string closedEarly = rec + std::to_string(game.gameOverFrames[0] - 20) + " close\n";
    // One key line a single frame past the cap: the text is tiny, so it is the frame number and
    // not the size that must be refused.
    const std::string tooLong = "seed " + std::to_string(ticket.seed) + "\n" +
                                std::to_string(scores::kMaxRecordingFrames + 1) + " space down\n";
    // The length is given because the first byte is NUL; without it the string would be empty.
    const std::string binary("\x00\x01\xff\xfe\x80", 5);
    // Submission signs the altered values themselves, so the signature fits and each case reaches
    // the rule it is meant for. Bodies with a wrong type or a missing field are written by hand.
    // So is the one with invalid UTF-8, because dump() would throw on it. The oversized body adds
    // 3 MiB of '#', and the huge score is 2 to the power 40, more than 32 bits hold.
    const struct {
        const char* what;
        std::string body;
        int status;
        const char* reason;
    } cases[] = {
        {"a key moved by one frame", Submission(ticket.id, "ann", score, moved, v), 422,
         "score_mismatch"},
        {"one point more", Submission(ticket.id, "ann", score + 1, rec, v), 422, "score_mismatch"},
        {"one point less", Submission(ticket.id, "ann", score - 1, rec, v), 422, "score_mismatch"},
        {"an unknown ticket", Submission("0123456789abcdef", "ann", score, rec, v), 404,
         "ticket_unknown"},
        {"another seed", Submission(ticket.id, "ann", score, WithSeed(rec, ticket.seed + 1), v),
         422, "seed_mismatch"},
        {"closed before the game over", Submission(ticket.id, "ann", score, closedEarly, v), 422,
         "not_finished"},
        {"another version", Submission(ticket.id, "ann", score, rec, v + "x"), 409,
         "version_mismatch"},
        {"a recording of another version",
         Submission(ticket.id, "ann", score, WithVersion(rec, v + "x"), v), 409,
         "version_mismatch"},
        {"a recording past the frame cap", Submission(ticket.id, "ann", score, tooLong, v), 413,
         "too_large"},
        {"a body past the cap",
         Submission(ticket.id, "ann", score, rec + std::string(3u << 20, '#'), v), 413,
         "too_large"},
        {"not JSON", "ticket=1&score=2", 400, "parse_error"},
        {"binary body", binary, 400, "parse_error"},
        {"NUL in the body", std::string("{\"ticket\":\0}", 12), 400, "parse_error"},
        {"a JSON array", "[1,2,3]", 400, "parse_error"},
        {"no score", R"({"ticket":"a","name":"b","version":"c","recording":"d"})", 400,
         "parse_error"},
        {"a score in words",
         nlohmann::json{{"ticket", ticket.id},
                        {"name", "ann"},
                        {"score", "many"},
                        {"version", v},
                        {"recording", rec}}
             .dump(),
         400, "parse_error"},
        {"a fractional score",
         nlohmann::json{{"ticket", ticket.id},
                        {"name", "ann"},
                        {"score", 1.5},
                        {"version", v},
                        {"recording", rec}}
             .dump(),
         400, "parse_error"},
        {"a negative score", Submission(ticket.id, "ann", -1, rec, v), 400, "parse_error"},
        {"a huge score", Submission(ticket.id, "ann", int64_t{1} << 40, rec, v), 400,
         "parse_error"},
        {"a ticket that is a number",
         nlohmann::json{
             {"ticket", 5}, {"name", "ann"}, {"score", score}, {"version", v}, {"recording", rec}}
             .dump(),
         400, "parse_error"},
        {"NUL in the ticket", Submission(ticket.id + std::string(1, '\0'), "ann", score, rec, v),
         404, "ticket_unknown"},
        {"NUL in the name", Submission(ticket.id, std::string("a\0b", 3), score, rec, v), 400,
         "parse_error"},
        {"an empty name", Submission(ticket.id, "", score, rec, v), 400, "parse_error"},
        {"a name with a control character", Submission(ticket.id, "a\x1b[2Jb", score, rec, v), 400,
         "parse_error"},
        {"a name that shows as another", Submission(ticket.id, "Bo\u034fb", score, rec, v), 400,
         "parse_error"},
        {"NUL in the version", Submission(ticket.id, "ann", score, rec, v + '\0'), 409,
         "version_mismatch"},
        {"NUL in the recording", Submission(ticket.id, "ann", score, rec + '\0', v), 400,
         "parse_error"},
        {"garbage for a recording",
         Submission(ticket.id, "ann", score, "seed 1\n\x01\x02 garbage\n", v), 400, "parse_error"},
        {"invalid UTF-8 in the name",
         "{\"ticket\":\"" + ticket.id + "\",\"name\":\"\xff\xfe\",\"score\":1,\"version\":\"" + v +
             "\",\"recording\":\"seed 1\\n\"}",
         400, "parse_error"},
    };
    // The cases run one after another on one connection object, so a bad body must not spoil the
    // answers to those after it.
    for (const auto& c : cases) {
        const Reply reply = PostJson(client, "/api/scores", c.body);
        EXPECT_EQ(reply.status, c.status) << c.what << ": " << reply.text;
        // With the default "", an answer without an error field fails the comparison and does not
        // throw.
        EXPECT_EQ(reply.body.value("error", ""), c.reason) << c.what << ": " << reply.text;
        EXPECT_FALSE(reply.body.value("message", "").empty()) << c.what;
    }
    EXPECT_EQ(Total(client), 0) << "a refused submission was stored";

    // The true game, with SQL and HTML in the name: stored and given back exactly.
    const std::string name = "<i>'); DROP t;--</i>";
    const Reply accepted =
        PostJson(client, "/api/scores", Submission(ticket.id, name, score, rec, v));
    // The lines below index fields of the answer that a refusal need not have, so the test stops
    // here if the game was not taken.
    ASSERT_EQ(accepted.status, 201) << accepted.text;
    EXPECT_EQ(accepted.body["score"], score);
    EXPECT_EQ(accepted.body["rank"], 1);
    const std::string id = accepted.body["id"].get<std::string>();
    const Reply entry = Get(client, "/api/scores/" + id);
    EXPECT_EQ(entry.body["name"], name);
    // The server must count frames as the desktop trace does, from 0 at the first frame to the one
    // where the game over appears.
    EXPECT_EQ(entry.body["frames"], game.gameOverFrames[0]);
    // Asked through the client itself, because Reply does not keep the Content-Type header.
    const auto recording = client.Get(("/api/scores/" + id + "/recording").c_str());
    ASSERT_TRUE(recording);
    EXPECT_EQ(recording->body, rec);
    // Compares just the start, which leaves room for a charset after the type.
    EXPECT_EQ(recording->get_header_value("Content-Type").rfind("text/plain", 0), 0u);

    // The same game again: the ticket is used.
    const Reply again = PostJson(client, "/api/scores", Submission(ticket.id, name, score, rec, v));
    EXPECT_EQ(again.status, 409) << again.text;
    EXPECT_EQ(again.body.value("error", ""), "ticket_used");
    EXPECT_EQ(Total(client), 1);

    // The log has a line for each request, but neither names nor recordings.
    server->Stop();
    // Read after Stop has waited for the process, so no line is still to come.
    const std::string log = server->Log();
    EXPECT_NE(log.find("POST /api/scores 201"), std::string::npos) << log;
    // "DROP" would come from the player's name and "space down" from the recording's key lines.
    EXPECT_EQ(log.find("DROP"), std::string::npos) << log;
    EXPECT_EQ(log.find("space down"), std::string::npos) << log;
}

// Leaves out --relax-real-time, so the headless recording arrives sooner than its thousands of
// frames could have been played.
TEST_P(Scores, TimeTicketsAndRatesAreKeptByTheServer)
{
    // The real-time rule on and a low rate limit.
    auto strict = Start({"--rate-limit", "3"});
    auto client = strict->Client();
    const TicketInfo ticket = TakeTicket(client);
    ASSERT_FALSE(ticket.id.empty());
    const DesktopGame game = RecordDesktopGame(ticket.seed, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(game.gameOvers.size(), 1u) << "seed " << ticket.seed;
    const Reply fast = PostJson(
        client, "/api/scores",
        Submission(ticket.id, "ann", game.gameOvers[0], game.recording, kSimulationVersion));
    EXPECT_EQ(fast.status, 422) << fast.text;
    EXPECT_EQ(fast.body.value("error", ""), "too_fast");

    // Three a minute: a bucket of three that fills again by one every 20 s, so one of
    // the next few tickets is refused however long the game took to record.
    Reply limited;
    // The bucket holds no more than three, so eight quick requests must run into the limit. The
    // empty body need not earn a ticket; the loop looks for 429 and ignores other answers.
    for (int i = 0; i < 8 && limited.status != 429; ++i) {
        limited = PostJson(client, "/api/tickets", "");
    }
    EXPECT_EQ(limited.status, 429) << limited.text;
    EXPECT_EQ(limited.body.value("error", ""), "rate_limited");
    // atoi gives 0 for a missing or unreadable header, which the lower bound then catches. The
    // upper bound is the time for one refill: 60 s / 3 = 20 s.
    const int retry = std::atoi(limited.retryAfter.c_str());
    EXPECT_GE(retry, 1) << limited.retryAfter;
    EXPECT_LE(retry, 20) << limited.retryAfter;
}

// The server makes the ticket at some moment between asked and given. Checks that it is old enough
// count from given, and checks that it is not yet too old count from asked, so the time the
// request itself took cannot break either.
TEST_P(Scores, AnExpiredTicketIsToldSoForOneMoreLifetimeThenForgotten)
{
    // The ticket comes from one server; another on the same database gives tickets two
    // seconds of life.
    using Clock = std::chrono::steady_clock;
    auto giver = Start();
    auto taker = Start({"--relax-real-time", "--ticket-lifetime", "2"});
    auto from = giver->Client();
    auto client = taker->Client();
    const auto asked = Clock::now();
    const TicketInfo ticket = TakeTicket(from);
    const auto given = Clock::now();
    ASSERT_FALSE(ticket.id.empty());
    // Another seed: refused before anything is played, once the ticket has passed.
    const std::string body = Submission(
        ticket.id, "ann", 0, "seed " + std::to_string(ticket.seed + 1u) + "\n", kSimulationVersion);
    // Sends the same body each time. This works because a refusal leaves the ticket unused, so the
    // error changes with the ticket's age alone.
    const auto reason = [&] {
        return PostJson(client, "/api/scores", body).body.value("error", "");
    };

    // Must come within the two seconds of life: it shows that the second server knows the first
    // one's ticket while it is valid.
    EXPECT_EQ(reason(), "seed_mismatch");
    // At this point the ticket is at least 2.1 s old, past its lifetime of 2 s. Below 3.9 s after
    // asked it is also short of the 4 s at which it may be forgotten.
    std::this_thread::sleep_until(given + std::chrono::milliseconds(2100));
    // Expired, and not yet for two lifetimes (unless this machine stalled for seconds).
    if (Clock::now() < asked + std::chrono::milliseconds(3900)) {
        EXPECT_EQ(reason(), "ticket_expired");
    }
    // Deleted by the next sweep after that, a second apart.
    std::string last;
    const auto limit = given + std::chrono::seconds(15);
    // Ends on any other answer or after 15 s, and the check below then tells which it was.
    while ((last = reason()) == "ticket_expired" && Clock::now() < limit) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(last, "ticket_unknown");
    // Guards against forgetting too soon: the ticket is no older than asked, so two lifetimes of 2
    // s must have passed since then.
    EXPECT_GE(Clock::now() - asked, std::chrono::seconds(4));
    EXPECT_EQ(Total(client), 0);
}

// One ticket and one recording hold two games, and each is claimed by its own submission, first
// game first.
TEST_P(Scores, BothGamesOfATwoGameRunAreListedInOrder)
{
    auto server = Start();
    auto client = server->Client();
    const TicketInfo ticket = TakeTicket(client);
    const DesktopGame run = RecordDesktopGame(ticket.seed, TwoGameKeys(), kTwoGameFrames);
    ASSERT_EQ(run.gameOvers.size(), 2u) << "seed " << ticket.seed;
    const auto submit = [&](int64_t score) {
        return PostJson(client, "/api/scores",
                        Submission(ticket.id, "bo", score, run.recording, kSimulationVersion));
    };
    // With equal scores the second game's claim would also fit the first game and be accepted, so
    // this check makes sense just when they differ. The refusal must leave both games open for the
    // loop below.
    if (run.gameOvers[0] != run.gameOvers[1]) {
        const Reply outOfOrder = submit(run.gameOvers[1]);
        EXPECT_EQ(outOfOrder.body.value("error", ""), "score_mismatch") << outOfOrder.text;
    }
    for (int game = 0; game < 2; ++game) {
        const Reply reply = submit(run.gameOvers[game]);
        ASSERT_EQ(reply.status, 201) << "game " << game << ": " << reply.text;
        EXPECT_EQ(reply.body["score"], run.gameOvers[game]);
        // The second game's frame counts from the start of the recording, not from the start of
        // that game.
        EXPECT_EQ(reply.body["frames"], run.gameOverFrames[game]);
    }
    const Reply third = submit(run.gameOvers[1]);
    // The recording's two games are both claimed now, so repeating a right score finds the ticket
    // used.
    EXPECT_EQ(third.body.value("error", ""), "ticket_used") << third.text;
    EXPECT_EQ(Total(client), 2);
}

// One checker and no queue, so a submission that is being checked would hold up the next one; the
// high rate limit keeps the many requests from being refused.
TEST_P(Scores, ACheckCostsWhatItsKeysCanPlay)
{
    using Clock = std::chrono::steady_clock;
    auto server =
        Start({"--relax-real-time", "--workers", "1", "--queue", "0", "--rate-limit", "1000"});
    auto client = server->Client();
    const std::string v = kSimulationVersion;

    // A seed alone: the title waits for ever. It was played to the frame cap (5.4 s).
    const TicketInfo bare = TakeTicket(client);
    const std::string seedAlone =
        Submission(bare.id, "s", 0, "seed " + std::to_string(bare.seed) + "\n", v);
    const auto sent = Clock::now();
    const Reply alone = PostJson(client, "/api/scores", seedAlone);
    // Measures the whole request; the bound is well under the time that playing to the frame cap
    // took.
    EXPECT_LT(Clock::now() - sent, std::chrono::seconds(1));
    EXPECT_EQ(alone.status, 422) << alone.text;
    EXPECT_EQ(alone.body.value("error", ""), "not_finished");

    // SPACE held down for ever after the last line: the satellite is still wrecked, and
    // the check plays to that game over.
    const TicketInfo ticket = TakeTicket(client);
    // OneGameKeys ends with a release at frame 2617, so the added press at 2700 keeps the lines in
    // order and has no release after it.
    const DesktopGame held =
        RecordDesktopGame(ticket.seed, OneGameKeys() + "2700 space down\n", kOneGameFrames);
    ASSERT_EQ(held.gameOvers.size(), 1u) << "seed " << ticket.seed;
    // The press must fall inside the game; if the game had ended earlier, the held key would prove
    // nothing.
    ASSERT_GT(held.gameOverFrames[0], 2700);
    const int64_t score = held.gameOvers[0];
    // The wrong claim goes first, while the ticket is still unused; after the right one the answer
    // would be ticket_used.
    const Reply wrong =
        PostJson(client, "/api/scores", Submission(ticket.id, "h", score + 1, held.recording, v));
    EXPECT_EQ(wrong.body.value("error", ""), "score_mismatch") << wrong.text;
    const Reply listed =
        PostJson(client, "/api/scores", Submission(ticket.id, "h", score, held.recording, v));
    ASSERT_EQ(listed.status, 201) << listed.text;
    EXPECT_EQ(listed.body["frames"], held.gameOverFrames[0]);

    // The listed game sent again is told ticket_used with the one checker frozen, so
    // without being played: a game that had to be played would wait for it. (A check by
    // the step alone is too quick to keep a checker busy by playing.)
    const std::vector<pid_t> checkers = ChildrenOf(server->Pid());
    // With no process to freeze, the timing below would pass without showing anything.
    ASSERT_FALSE(checkers.empty()) << "no checker process under the server";
    // SIGSTOP cannot be caught or ignored, so the checkers are sure to stand still.
    for (const pid_t checker : checkers) kill(checker, SIGSTOP);
    // If the server does wait for a checker, the request gives up after 3 s instead of the
    // client's usual 120 s.
    client.set_read_timeout(3, 0);
    const auto resent = Clock::now();
    const Reply again =
        PostJson(client, "/api/scores", Submission(ticket.id, "h", score, held.recording, v));
    const auto took = Clock::now() - resent;
    // Woken before the first EXPECT and with no ASSERT in between, so that no failed check can
    // leave the checkers frozen when the server is stopped.
    for (const pid_t checker : checkers) kill(checker, SIGCONT);
    EXPECT_EQ(again.status, 409) << again.text;
    EXPECT_EQ(again.body.value("error", ""), "ticket_used") << again.text;
    EXPECT_LT(took, std::chrono::milliseconds(500));
    EXPECT_EQ(Total(client), 1);
}

// Both servers know the tickets through the shared database, so it is there that the double use of
// a ticket has to be settled.
TEST_P(Scores, ConcurrentSubmissionsThroughTwoServersAreEachStoredOnce)
{
    // Fifty games, each submitted twice at once, half through each of two servers on
    // one database.
    constexpr int kGames = 50;
    // The queue has room for more than all 100 submissions, so none is turned away as busy, which
    // would upset the counts at the end.
    std::vector<std::string> args = {"--relax-real-time", "--queue", "400", "--rate-limit",
                                     "100000"};
    auto first = Start(args);
    auto second = Start(args);
    auto client = first->Client();
    // Short games: a few shots, then the satellite is left to break up.
    std::string keys = "5 space down\n6 space up\n";
    // Gives 34 shots, at frames 400, 409 and so on up to 697.
    for (int frame = 400; frame < 700; frame += 9) {
        keys += std::to_string(frame) + " space down\n" + std::to_string(frame + 1) + " space up\n";
    }
    struct Game {
        TicketInfo ticket;
        std::string recording;
        int64_t score;
    };
    std::vector<Game> games;
    for (int i = 0; i < kGames; ++i) {
        Game game;
        // A player each: a key holds only a few unused tickets.
        game.ticket = TakeTicket(client, PlayerNumber(i + 1));
        ASSERT_FALSE(game.ticket.id.empty());
        // Written by hand and without a version line; the submission itself still names the
        // version.
        game.recording = "seed " + std::to_string(game.ticket.seed) + "\n" + keys;
        // Played here, before the threads start, since ScoreHere changes the working directory of
        // the whole process.
        game.score = ScoreHere(game.recording);
        ASSERT_GE(game.score, 0);
        games.push_back(game);
    }
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < 2 * kGames; ++i) {
        // Submissions 6 and 7 are both game 3, and i % 2 sends one to each server, so the two
        // copies meet in the database and not inside one process.
        const Game& game = games[static_cast<size_t>(i / 2)];
        ServerProcess* server = i % 2 ? second.get() : first.get();
        // launch::async forces a thread for each; a deferred call would run inside get(), one
        // after another. The game is captured by value, and each thread makes its own client.
        replies.push_back(std::async(std::launch::async, [server, game, i] {
            auto c = server->Client();
            return PostJson(c, "/api/scores",
                            Submission(game.ticket.id, "p" + std::to_string(i / 2), game.score,
                                       game.recording, kSimulationVersion));
        }));
    }
    int stored = 0, used = 0;
    std::set<std::string> ids;
    for (auto& future : replies) {
        const Reply reply = future.get();
        if (reply.status == 201) {
            ++stored;
            ids.insert(reply.body["id"].get<std::string>());
        } else {
            // The copy that loses must be told ticket_used; any other error means that the race
            // was settled wrongly.
            EXPECT_EQ(reply.body.value("error", ""), "ticket_used") << reply.text;
            ++used;
        }
    }
    EXPECT_EQ(stored, kGames) << first->Log() << second->Log();
    EXPECT_EQ(used, kGames);
    // Distinct ids show that the 50 accepted answers are 50 entries and not one reported twice.
    EXPECT_EQ(ids.size(), static_cast<size_t>(kGames));
    auto otherClient = second->Client();
    EXPECT_EQ(Total(client), kGames);
    // Asked of both servers, since each must see the entries that the other stored.
    EXPECT_EQ(Total(otherClient), kGames);
}

// Three whole games arrive together at one checker with no queue, so at least one has to be turned
// away.
TEST_P(Scores, AFullQueueAnswersBusyWithRetryAfter)
{
    auto server = Start({"--relax-real-time", "--workers", "1", "--queue", "0"});
    auto client = server->Client();
    std::vector<TicketInfo> tickets = {TakeTicket(client), TakeTicket(client), TakeTicket(client)};
    std::vector<std::future<Reply>> replies;
    for (const TicketInfo& ticket : tickets) {
        // A whole game keeps the one checker busy for a good part of a second.
        const std::string recording = "seed " + std::to_string(ticket.seed) + "\n" + OneGameKeys();
        // The ticket and the recording are captured by value because the loop's own variables are
        // gone before the thread ends. The claim of 1 point is meant to be refused, so a game that
        // does get played stores nothing either.
        replies.push_back(
            std::async(std::launch::async, [server = server.get(), ticket, recording] {
                auto c = server->Client();
                return PostJson(c, "/api/scores",
                                Submission(ticket.id, "q", 1, recording, kSimulationVersion));
            }));
    }
    int busy = 0;
    for (auto& future : replies) {
        const Reply reply = future.get();
        if (reply.body.value("error", "") == "busy") {
            ++busy;
            EXPECT_EQ(reply.status, 503);
            EXPECT_FALSE(reply.retryAfter.empty());
        }
    }
    // Timing decides whether one or more are refused, so just the lower bound is checked.
    EXPECT_GE(busy, 1);
    EXPECT_EQ(Total(client), 0);
}

TEST_P(Scores, PagesAndNeighboursKeepTheirRanks)
{
    {
        // 250 entries straight into the store, with ties, some verified long ago.
        auto store = scores::OpenStore(database_->Where());
        const int64_t now = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        // Scores repeat every 40 entries, which gives ties. Entries 10, 50, 90, 130, 170 and 210
        // all have 1000 points: 10 is ten days old and comes first, then 210, 170, 130, 90 and 50,
        // because a higher i means an earlier time. The first 50 share one time.
        for (int i = 0; i < 250; ++i) {
            const std::string ticket = "t" + std::to_string(i);
            store->AddTicket({ticket, 1, now, 0, "", 0});
            const int64_t at = i < 50 ? now - 10LL * 24 * 3600 * 1000 : now - i;
            ASSERT_TRUE(store
                            ->AddEntry({ticket, 0, "n" + std::to_string(i), (i % 40) * 100,
                                        1000 + i, at, "seed 1\n", "", ""})
                            .Id());
        }
    }
    auto server = Start();
    auto client = server->Client();
    std::vector<nlohmann::json> all;
    // Offsets 0, 100 and 200; the last page holds the remaining 50, while total counts the whole
    // table each time.
    for (int offset = 0; offset < 250; offset += 100) {
        const Reply page =
            Get(client, "/api/scores?period=all&limit=100&offset=" + std::to_string(offset));
        ASSERT_EQ(page.status, 200);
        EXPECT_EQ(page.body["total"], 250);
        for (const auto& e : page.body["entries"]) all.push_back(e);
    }
    ASSERT_EQ(all.size(), 250u);
    for (size_t i = 0; i < all.size(); ++i) {
        // Ranks run from 1 to 250 without a gap or a shared place, even between equal scores.
        EXPECT_EQ(all[i]["rank"], static_cast<int64_t>(i + 1));
        if (i == 0) continue;
        // Higher score first, then the earlier time. Equal times pass in either order, as entries
        // 0 and 40 have the same score and time.
        const bool ordered =
            all[i - 1]["score"] > all[i]["score"] ||
            (all[i - 1]["score"] == all[i]["score"] && all[i - 1]["at"] <= all[i]["at"]);
        EXPECT_TRUE(ordered) << "rank " << i + 1;
    }
    // Paging back gives the same ranks.
    const Reply back = Get(client, "/api/scores?offset=137&limit=5");
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(back.body["entries"][i]["id"], all[137 + i]["id"]);
        EXPECT_EQ(back.body["entries"][i]["rank"], static_cast<int64_t>(138 + i));
    }
    // The entries around one: 25 each side, in the table's order and ranks.
    const std::string middle = all[120]["id"];
    const Reply around = Get(client, "/api/scores/" + middle + "/around?n=25");
    // 25 + 1 + 25 = 51 entries. The middle one is index 120, rank 121, so they run from index 95,
    // rank 96, to index 145, rank 146.
    ASSERT_EQ(around.body["entries"].size(), 51u);
    for (size_t i = 0; i < 51; ++i) {
        EXPECT_EQ(around.body["entries"][i]["id"], all[95 + i]["id"]);
        EXPECT_EQ(around.body["entries"][i]["rank"], static_cast<int64_t>(96 + i));
    }
    const Reply top = Get(client, "/api/scores/" + std::string(all[1]["id"]) + "/around");
    // Near the top there is less to show: one entry above, the entry itself and 25 below make 27.
    // No n is given, so this also fixes the default at 25.
    EXPECT_EQ(top.body["entries"].size(), 27u);
    EXPECT_EQ(Get(client, "/api/scores/" + middle).body["rank"], 121);
    // The old entries are in no day's or week's table.
    EXPECT_EQ(Get(client, "/api/scores?period=week").body["total"], 200);
    // Bad queries and unknown entries.
    for (const char* path :
         {"/api/scores?period=year", "/api/scores?limit=0", "/api/scores?limit=101",
          "/api/scores?offset=-1", "/api/scores?offset=1e3", "/api/scores/1/around?n=1000"}) {
        // A limit of 100 worked above, so 0 and 101 are the first values outside the range. A
        // number must be readable as a whole: 1e3 is refused and not cut down to 1.
        EXPECT_EQ(Get(client, path).status, 400) << path;
    }
    // An id that is no number, holds a NUL (%00) or does not fit in 64 bits is answered like one
    // that does not exist, not as a bad query.
    for (const char* path : {"/api/scores/999999", "/api/scores/abc", "/api/scores/1%00",
                             "/api/scores/99999999999999999999/recording"}) {
        EXPECT_EQ(Get(client, path).status, 404) << path;
    }
    EXPECT_EQ(Get(client, "/api/version").body["version"], kSimulationVersion);
}

TEST_P(Scores, SigtermFinishesTheSubmissionsUnderWay)
{
    auto server = Start();
    auto client = server->Client();
    const TicketInfo ticket = TakeTicket(client);
    const DesktopGame game = RecordDesktopGame(ticket.seed, OneGameKeys(), kOneGameFrames);
    ASSERT_EQ(game.gameOvers.size(), 1u) << "seed " << ticket.seed;
    // Captures by reference, which holds because reply.get() is called before the server and the
    // game go out of scope.
    auto reply = std::async(std::launch::async, [&] {
        auto c = server->Client();
        return PostJson(
            c, "/api/scores",
            Submission(ticket.id, "late", game.gameOvers[0], game.recording, kSimulationVersion));
    });
    // Gives the request time to reach the server, yet less than a whole game's check is expected
    // to take, so SIGTERM lands in the middle of it.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    const int status = server->Stop();
    // Stop gives the raw wait status; a server killed by the signal would fail WIFEXITED.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << server->Log();
    const Reply answer = reply.get();
    // The answer has to be complete although the process has already exited by now.
    EXPECT_EQ(answer.status, 201) << answer.text;
    // No server is left to ask, so the entry is counted in the database itself.
    auto store = scores::OpenStore(database_->Where());
    EXPECT_EQ(store->Best(0, 0, 10).total, 1);
}

// Runs every test above once per backend and puts the backend's name in the test's name.
INSTANTIATE_TEST_SUITE_P(Databases, Scores, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto& info) { return BackendName(info.param); });

}  // namespace
