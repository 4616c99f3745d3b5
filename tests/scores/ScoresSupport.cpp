// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "ScoresSupport.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

#include "game/SimulationVersion.h"

namespace fs = std::filesystem;

// Builds the inputs the score tests send and runs the programs under test. Key scripts go to the
// desktop game, whose trace and recording come back together; the server is forked, and its port
// is read from the first line it prints. A ticket taken over HTTP gives the seed to record with,
// and its player is kept in a map under a mutex so that a later submission is signed with the same
// key. A test therefore takes its ticket first, records second and submits last.
std::string OneGameKeys(int firstFrame)
{
    std::string keys = std::to_string(firstFrame) + " space down\n" +
                       std::to_string(firstFrame + 1) + " space up\n";
    int frame = firstFrame + 395;
    // A tap takes 8 frames and the long press that ends each nine takes 40, so nine shots span 104
    // frames. With firstFrame 5 the shots start at frame 400 and the last press is at 2616,
    // released at 2617; a key line that a test adds must come later.
    for (int shot = 0; frame < firstFrame + 2615; ++shot) {
        const int held = shot % 9 == 8 ? 33 : 1;
        keys +=
            std::to_string(frame) + " space down\n" + std::to_string(frame + held) + " space up\n";
        frame += held + 7;
    }
    return keys;
}

std::string TwoGameKeys() { return OneGameKeys(5) + OneGameKeys(kOneGameFrames + 200); }

DesktopGame RecordDesktopGame(uint32_t seed, const std::string& keys, long frames)
{
    GameDir dir;
    const GameResult run =
        RunGame(dir, keys,
                {"--seed", std::to_string(seed), "--frames", std::to_string(frames), "--record",
                 (dir / "rec.txt").string()});
    DesktopGame game;
    if (run.exitCode != 0) return game;
    game.recording = dir.Read("rec.txt");
    std::istringstream trace(run.traceText);
    std::string line;
    int64_t lastState = -1;
    for (long frame = 0; std::getline(trace, line); ++frame) {
        const auto json = nlohmann::json::parse(line);
        const int64_t state = json["GameState"].get<int64_t>();
        // Counts the change into state 15, not each line that shows it, so one game over gives one
        // entry; the frame is the trace line's index from 0.
        if (state == 15 && lastState != 15) {
            game.gameOvers.push_back(json["Score"].get<int64_t>());
            game.gameOverFrames.push_back(frame);
        }
        lastState = state;
    }
    return game;
}

ServerProcess::ServerProcess(const std::string& db, std::vector<std::string> extraArgs)
{
    char logName[] = "/tmp/korvald-scores-log-XXXXXX";
    const int logFd = mkstemp(logName);
    logPath_ = logName;
    int out[2];
    if (logFd < 0 || pipe(out) != 0) return;
    std::vector<std::string> args = {KORVALD_SCORES_BINARY,
                                     "--port",
                                     "0",
                                     "--db",
                                     db,
                                     "--art",
                                     std::string(KORVALD_BUILD_DIR) + "/art"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    pid_ = fork();
    if (pid_ == 0) {
        dup2(out[1], 1);
        dup2(logFd, 2);
        close(out[0]);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        // Reached when execv fails; _exit skips the exit handlers and buffered output copied from
        // the test process.
        _exit(127);
    }
    // With its own write end still open, the parent's read would see no end of file if the server
    // died before its first newline.
    close(out[1]);
    close(logFd);
    // The first line says where it serves: "... http://127.0.0.1:PORT/ ...".
    std::string line;
    char c = 0;
    while (read(out[0], &c, 1) == 1 && c != '\n') line.push_back(c);
    close(out[0]);
    const size_t colon = line.find("127.0.0.1:");
    if (colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 10);
}

ServerProcess::~ServerProcess()
{
    Stop();
    std::error_code ignored;
    fs::remove(logPath_, ignored);
}

int ServerProcess::Stop()
{
    // Covers a second call, as when the destructor runs after a test's own Stop; kill with -1
    // would signal every process the user may signal.
    if (pid_ <= 0) return -1;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return status;
}

std::string ServerProcess::Log() const
{
    std::ifstream in(logPath_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

httplib::Client ServerProcess::Client() const
{
    httplib::Client client("127.0.0.1", port_);
    client.set_read_timeout(120, 0);
    client.set_write_timeout(30, 0);
    return client;
}

namespace {
Reply ToReply(const httplib::Result& result)
{
    Reply reply;
    if (!result) {
        reply.text = "no answer: " + httplib::to_string(result.error());
        reply.body = nlohmann::json::object();
        return reply;
    }
    reply.status = result->status;
    reply.text = result->body;
    reply.retryAfter = result->get_header_value("Retry-After");
    reply.body = nlohmann::json::parse(result->body, nullptr, false);
    // value() throws on anything but an object, so arrays, plain text and failed parses become an
    // empty one; text still holds the raw answer.
    if (!reply.body.is_object()) reply.body = nlohmann::json::object();
    return reply;
}
}  // namespace

Reply PostJson(httplib::Client& client, const std::string& path, const std::string& body)
{
    return ToReply(client.Post(path.c_str(), body, "application/json"));
}

Reply Get(httplib::Client& client, const std::string& path)
{
    return ToReply(client.Get(path.c_str()));
}

std::string TestPlayer::Key() const { return net::Base64Url(net::PublicKeyOf(seed)); }
std::string TestPlayer::Fingerprint() const { return net::KeyFingerprint(net::PublicKeyOf(seed)); }

TestPlayer PlayerNumber(int n)
{
    TestPlayer player;
    for (size_t i = 0; i < player.seed.size(); ++i) {
        // The cast keeps the low byte: player 0 gets 1, 8, 15 and so on, player 1 gets 32, 39, 46.
        player.seed[i] = static_cast<uint8_t>(n * 31 + static_cast<int>(i) * 7 + 1);
    }
    return player;
}

namespace {
std::mutex ticketsMutex;
std::map<std::string, TestPlayer> ticketPlayers;  // whose key each ticket was taken for
}  // namespace

TicketInfo TakeTicket(httplib::Client& client, const TestPlayer& player)
{
    const Reply reply =
        PostJson(client, "/api/tickets", nlohmann::json{{"key", player.Key()}}.dump());
    TicketInfo ticket;
    if (reply.status != 201) return ticket;
    ticket.id = reply.body["ticket"].get<std::string>();
    ticket.seed = reply.body["seed"].get<uint32_t>();
    std::lock_guard lock(ticketsMutex);
    ticketPlayers[ticket.id] = player;
    return ticket;
}

std::string SignedSubmission(const TestPlayer& player, const std::string& ticket,
                             const std::string& name, int64_t score, const std::string& recording,
                             const std::string& version)
{
    // The recording is signed through its hash. A tampered value passed in is signed as well, so
    // the server has to refuse it for what it says.
    const net::SignedClaims claims{ticket, name, score, version, net::Sha256Hex(recording)};
    return nlohmann::json{
        {"ticket", ticket},
        {"name", name},
        {"score", score},
        {"version", version},
        {"recording", recording},
        {"key", player.Key()},
        {"signature", net::Base64Url(net::Sign(player.seed, net::SignedMessage(claims)))}}
        .dump();
}

std::string Submission(const std::string& ticket, const std::string& name, int64_t score,
                       const std::string& recording, const std::string& version)
{
    TestPlayer player = PlayerNumber(0);
    {
        // Tests build submissions on several threads at once, so the lookup is locked; the signing
        // runs after the lock is released.
        std::lock_guard lock(ticketsMutex);
        if (const auto known = ticketPlayers.find(ticket); known != ticketPlayers.end()) {
            player = known->second;
        }
    }
    return SignedSubmission(player, ticket, name, score, recording, version);
}

std::string WithVersion(const std::string& recording, const std::string& version)
{
    std::istringstream in(recording);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("version ", 0) == 0) line = "version " + version;
        out += line + "\n";
    }
    return out;
}

std::string WithSeed(const std::string& recording, uint32_t seed)
{
    std::istringstream in(recording);
    std::string line, out;
    while (std::getline(in, line)) {
        if (line.rfind("seed ", 0) == 0) line = "seed " + std::to_string(seed);
        out += line + "\n";
    }
    return out;
}
