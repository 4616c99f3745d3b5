// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The desktop game playing for a score table (--score-server), headless from an input
// script: against a real korvald-scores its games are listed with the scores they
// showed; against a server that is gone, silent or hostile, the game plays exactly as it
// does without one, and the run ends within its bounded waits.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <thread>

#include "Backends.h"
#include "ScoresSupport.h"
#include "net/PlayerKeyFile.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// The score at each game over in a run's trace.
std::vector<int64_t> GameOverScores(const GameResult& run)
{
    std::vector<int64_t> scores;
    long long last = -1;
    for (const Json& frame : run.frames) {
        const long long state = frame["GameState"].Int();
        if (state == 15 && last != 15) scores.push_back(frame["Score"].Int());
        last = state;
    }
    return scores;
}

struct TimedRun {
    GameResult result;
    Clock::duration took;
};

TimedRun PlayTimed(const std::string& script, std::vector<std::string> args)
{
    GameDir dir;
    const auto start = Clock::now();
    GameResult result = RunGame(dir, script, args);
    return {std::move(result), Clock::now() - start};
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A server on loopback that takes connections and, as asked, hands out one ticket with
// a given seed, answers every submission with a refusal full of control characters, or
// says nothing at all, holding each connection open until it is destroyed.
class FakeServer {
public:
    enum class Mode { Silent, TicketThenSilent, TicketThenHostileRefusal };

    FakeServer(Mode mode, uint32_t seed) : mode_(mode), seed_(seed)
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }

    ~FakeServer()
    {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (const int fd : held_) ::close(fd);
        if (listener_ >= 0) ::close(listener_);
    }

    int Port() const { return port_; }
    // When the last submission came in; nullopt before any.
    std::optional<Clock::time_point> SubmissionAt() const
    {
        std::lock_guard lock(mutex_);
        return submissionAt_;
    }

private:
    void Serve()
    {
        while (!stop_) {
            pollfd ready{listener_, POLLIN, 0};
            if (::poll(&ready, 1, 50) != 1) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            held_.push_back(fd);
            if (mode_ == Mode::Silent) continue;
            const std::string request = ReadHead(fd);
            if (request.starts_with("POST /api/tickets ")) {
                Send(fd, 201,
                     R"({"ticket": "fake-ticket", "seed": )" + std::to_string(seed_) + "}");
                continue;
            }
            {
                std::lock_guard lock(mutex_);
                submissionAt_ = Clock::now();
            }
            if (mode_ == Mode::TicketThenHostileRefusal) {
                Send(
                    fd, 422,
                    R"({"error": "score_mismatch\n", "message": "\u001b[2J\u001b[31mgo\r\naway\u0007"})");
            }
        }
    }

    // The request's head, as far as it comes within a moment.
    static std::string ReadHead(int fd)
    {
        std::string head;
        char buffer[4096];
        const auto until = Clock::now() + 2s;
        while (head.find("\r\n\r\n") == std::string::npos && Clock::now() < until) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) != 1) continue;
            const ssize_t got = ::recv(fd, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<size_t>(got));
        }
        return head;
    }

    static void Send(int fd, int status, const std::string& body)
    {
        const std::string answer = "HTTP/1.1 " + std::to_string(status) +
                                   " X\r\nContent-Type: application/json\r\nContent-Length: " +
                                   std::to_string(body.size()) + "\r\n\r\n" + body;
        [[maybe_unused]] const ssize_t sent =
            ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
    }

    Mode mode_;
    uint32_t seed_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    std::optional<Clock::time_point> submissionAt_;
    std::vector<int> held_;
    std::thread thread_;
};

// --player-name names a headless run; the key file beside the game keeps the name its
// own from run to run, and another player's key (another folder) cannot list under it,
// nor under a name that looks the same.
TEST(DesktopClient, APlayerNameBelongsToTheKeyThatListedItFirst)
{
    TestDatabase database(Backend::Sqlite);
    ServerProcess server(database.Where(), {"--relax-real-time"});
    ASSERT_TRUE(server.Started()) << server.Log();
    const auto play = [&](const GameDir& dir, const std::string& name) {
        return RunGame(dir, "seed 1\n" + OneGameKeys(),
                       {"--frames", std::to_string(kOneGameFrames), "--player-name", name,
                        "--score-server", Url(server.Port())});
    };
    GameDir ann;
    const GameResult first = play(ann, "Ann");
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("verified and listed"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("a new player key was made"), std::string::npos) << first.output;
    const std::string key = ann.Read("KorvaldPlayer.key");
    const GameResult again = play(ann, "Ann");
    EXPECT_NE(again.output.find("verified and listed"), std::string::npos) << again.output;
    EXPECT_EQ(again.output.find("a new player key was made"), std::string::npos);
    EXPECT_EQ(ann.Read("KorvaldPlayer.key"), key);

    GameDir other;
    const GameResult taken = play(other, "\xd0\x90NN");  // a Cyrillic A
    EXPECT_EQ(taken.exitCode, 0) << taken.output;
    EXPECT_NE(taken.output.find("(name_taken)"), std::string::npos) << taken.output;
    EXPECT_NE(taken.output.find("choose another name"), std::string::npos) << taken.output;

    auto client = server.Client();
    const Reply table = Get(client, "/api/scores");
    ASSERT_EQ(table.body.value("total", -1), 2) << table.text;
    for (const auto& entry : table.body["entries"]) EXPECT_EQ(entry["name"], "Ann");
}

TEST(DesktopClient, TheDailyChallengeNeedsAServer)
{
    const GameResult run = RunGame(GameDir(), "", {"--daily", "--frames", "5"});
    EXPECT_EQ(run.exitCode, 2) << run.output;
    EXPECT_NE(run.output.find("--daily needs a score server"), std::string::npos) << run.output;
}

// --daily plays the day's seed for the daily table; once the key's attempts of the day are
// used, it practises on that seed and sends nothing.
TEST(DesktopClient, TheDailyChallengeIsTheDaysSeedThreeTimesThenPractice)
{
    TestDatabase database(Backend::Sqlite);
    ServerProcess server(database.Where(), {"--relax-real-time"});
    ASSERT_TRUE(server.Started()) << server.Log();
    auto client = server.Client();
    const Reply today = Get(client, "/api/daily");
    ASSERT_EQ(today.status, 200) << today.text;
    const uint32_t seed = today.body["seed"];

    GameDir dir;
    const TestPlayer player = PlayerNumber(7);
    dir.Write("KorvaldPlayer.key", net::PlayerKeyText(player.seed));
    const auto play = [&](const std::string& keys, long frames) {
        return RunGame(dir, keys,
                       {"--frames", std::to_string(frames), "--record", "rec.txt", "--daily",
                        "--player-name", "Dee", "--score-server", Url(server.Port())});
    };
    // Two games: the daily ticket lists the first alone, and the second is not sent.
    const GameResult first = play(TwoGameKeys(), kTwoGameFrames);
    EXPECT_EQ(first.exitCode, 0) << first.output;
    EXPECT_NE(first.output.find("playing the daily challenge"), std::string::npos) << first.output;
    EXPECT_NE(dir.Read("rec.txt").find("seed " + std::to_string(seed) + "\n"), std::string::npos);
    const Reply daily = Get(client, "/api/scores?period=daily");
    EXPECT_EQ(daily.body.value("total", -1), 1) << daily.text << first.output;
    EXPECT_NE(first.output.find("game 1, score"), std::string::npos) << first.output;
    EXPECT_NE(first.output.find("lists only a run's first game"), std::string::npos)
        << first.output;
    EXPECT_EQ(first.output.find("ticket_used"), std::string::npos) << first.output;

    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(PostJson(client, "/api/tickets",
                           nlohmann::json{{"key", player.Key()}, {"daily", true}}.dump())
                      .status,
                  201);
    }
    const GameResult practice = play(OneGameKeys(), kOneGameFrames);
    EXPECT_EQ(practice.exitCode, 0) << practice.output;
    EXPECT_NE(practice.output.find("practising on the day's seed"), std::string::npos)
        << practice.output;
    EXPECT_NE(dir.Read("rec.txt").find("seed " + std::to_string(seed) + "\n"), std::string::npos);
    EXPECT_EQ(practice.output.find("verified"), std::string::npos) << "nothing is sent";
    EXPECT_EQ(Get(client, "/api/scores?period=daily").body.value("total", -1), 1);
}

TEST(DesktopClient, BothGamesOfARunAreListedWithTheScoresTheyShowed)
{
    TestDatabase database(Backend::Sqlite);
    ServerProcess server(database.Where(), {"--relax-real-time"});
    ASSERT_TRUE(server.Started()) << server.Log();
    GameDir dir;
    // The script's own seed gives way to the ticket's.
    const GameResult run = RunGame(dir, "seed 1\n" + TwoGameKeys(),
                                   {"--frames", std::to_string(kTwoGameFrames), "--record",
                                    "rec.txt", "--score-server", Url(server.Port()) + "/"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int64_t> shown = GameOverScores(run);
    ASSERT_EQ(shown.size(), 2u) << run.output;
    const std::string recorded = dir.Read("rec.txt");
    EXPECT_NE(recorded.find("\nseed "), std::string::npos);
    EXPECT_EQ(recorded.find("\nseed 1\n"), std::string::npos) << "the ticket's seed is played";

    auto client = server.Client();
    const Reply table = Get(client, "/api/scores?period=all");
    ASSERT_EQ(table.body.value("total", -1), 2) << table.text << "\n" << run.output;
    for (int game = 0; game < 2; ++game) {
        const std::string said = "game " + std::to_string(game + 1) + ", score " +
                                 std::to_string(shown[game]) + ": verified and listed at rank ";
        EXPECT_NE(run.output.find(said), std::string::npos) << said << "\n" << run.output;
    }
    // No name given: the key the run made names the player, said once, and the key is
    // its owner's alone.
    const std::string key = dir.Read("KorvaldPlayer.key");
    const auto seed = net::ReadPlayerCode(key);
    ASSERT_TRUE(seed) << key;
    const std::string name = "Player-" + net::KeyFingerprint(net::PublicKeyOf(*seed));
    const std::string said = "the games are listed as " + name;
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(said), run.output.rfind(said)) << run.output;
    EXPECT_EQ(run.output.find(net::Base64Url(*seed)), std::string::npos) << "never shown";
    EXPECT_EQ(std::filesystem::status(dir / "KorvaldPlayer.key").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    int whole = 0;
    for (const auto& entry : table.body["entries"]) {
        EXPECT_EQ(entry["name"], name);
        const int64_t score = entry["score"].get<int64_t>();
        EXPECT_TRUE(score == shown[0] || score == shown[1]) << score;
        // Each game went with the run's recording as --record wrote it up to its game
        // over: the first a part of the file from its start, the last all of it (no key
        // changes after it).
        const Reply text =
            Get(client, "/api/scores/" + entry["id"].get<std::string>() + "/recording");
        ASSERT_EQ(text.status, 200);
        EXPECT_EQ(recorded.rfind(text.text, 0), 0u) << text.text.substr(0, 200);
        whole += text.text == recorded;
    }
    EXPECT_EQ(whole, 1);
}

// The same script without any server: what every run below must equal.
const std::string kScript = "seed 5\n" + OneGameKeys();
const std::vector<std::string> kArgs = {"--frames", "3300"};

TEST(DesktopClient, AServerThatIsGoneOrSilentChangesNothingAndCostsAboutASecond)
{
    GameDir referenceDir;
    const GameResult reference = RunGame(referenceDir, kScript, kArgs);
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    ASSERT_EQ(GameOverScores(reference).size(), 1u);
    // The cost is timed on runs of a few frames: a whole game's own time varies by more
    // than a second on a loaded machine.
    const std::vector<std::string> brief = {"--frames", "10"};
    const TimedRun briefReference = PlayTimed(kScript, brief);
    ASSERT_EQ(briefReference.result.exitCode, 0) << briefReference.result.output;

    TestDatabase database(Backend::Sqlite);
    ServerProcess stopped(database.Where(), {"--relax-real-time"});
    ASSERT_TRUE(stopped.Started()) << stopped.Log();
    const int stoppedPort = stopped.Port();
    stopped.Stop();
    FakeServer silent(FakeServer::Mode::Silent, 0);
    ASSERT_GT(silent.Port(), 0);

    for (const auto& [what, port] : {std::pair{"a stopped server", stoppedPort},
                                     std::pair{"a server that never answers", silent.Port()}}) {
        const std::vector<std::string> server = {"--score-server", Url(port)};
        std::vector<std::string> args = kArgs;
        args.insert(args.end(), server.begin(), server.end());
        GameDir dir;
        const GameResult run = RunGame(dir, kScript, args);
        ASSERT_EQ(run.exitCode, 0) << what << "\n" << run.output;
        EXPECT_TRUE(run.traceText == reference.traceText) << what;
        EXPECT_NE(run.output.find("cannot be reached"), std::string::npos) << what << "\n"
                                                                           << run.output;
        EXPECT_EQ(run.output.find("game 1"), std::string::npos) << "nothing is sent";

        args = brief;
        args.insert(args.end(), server.begin(), server.end());
        const TimedRun timed = PlayTimed(kScript, args);
        ASSERT_EQ(timed.result.exitCode, 0) << what << "\n" << timed.result.output;
        // The ticket's second, and a little for a loaded machine.
        EXPECT_LT(Seconds(timed.took), Seconds(briefReference.took) + 1.8)
            << what << ": " << Seconds(timed.took) << " s against " << Seconds(briefReference.took);
    }
}

TEST(DesktopClient, ASubmissionLeftUnansweredNeitherChangesTheGameNorHoldsTheEndLong)
{
    // The ticket's seed is the script's, so the game must equal the run without a server.
    GameDir referenceDir;
    const GameResult reference = RunGame(referenceDir, kScript, kArgs);
    ASSERT_EQ(reference.exitCode, 0) << reference.output;
    const long over = reference.FirstFrame("GameState", 15);
    ASSERT_GT(over, 0);
    FakeServer server(FakeServer::Mode::TicketThenSilent, 5);
    // The run stops a few frames after its game over, so that what follows the
    // submission is the end's wait alone.
    const TimedRun run = PlayTimed(
        kScript, {"--frames", std::to_string(over + 5), "--score-server", Url(server.Port())});
    const auto ended = Clock::now();
    ASSERT_EQ(run.result.exitCode, 0) << run.result.output;
    EXPECT_EQ(run.result.frames.size(), static_cast<size_t>(over + 6));
    EXPECT_TRUE(reference.traceText.starts_with(run.result.traceText))
        << "the same game, frame for frame, as far as it went";
    EXPECT_NE(run.result.output.find("playing for the score table"), std::string::npos)
        << run.result.output;
    EXPECT_NE(run.result.output.find("no answer from the score server in time"), std::string::npos)
        << run.result.output;
    // The end waits 3 s for the game under way and gives it up (plus a little for a
    // loaded machine or a sanitizer build).
    const auto sent = server.SubmissionAt();
    ASSERT_TRUE(sent);
    EXPECT_LT(Seconds(ended - *sent), 3 + 2.0) << "from the submission to the end";
}

TEST(DesktopClient, ARefusalIsToldInOneLineOfPlainCharacters)
{
    FakeServer server(FakeServer::Mode::TicketThenHostileRefusal, 5);
    std::vector<std::string> args = kArgs;
    args.insert(args.end(), {"--score-server", Url(server.Port())});
    const GameResult run = RunGame(GameDir(), kScript, args);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<int64_t> shown = GameOverScores(run);
    ASSERT_EQ(shown.size(), 1u);
    const std::string said =
        "korvald: game 1, score " + std::to_string(shown[0]) + ": not listed: ?[2J?[31mgo??away?\n";
    EXPECT_NE(run.output.find(said), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find('\x1b'), std::string::npos);
    EXPECT_EQ(run.output.find('\x07'), std::string::npos);
}

}  // namespace
