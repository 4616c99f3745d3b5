// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the score server's tests share: games recorded by the desktop game, and a real
// server process on loopback.
#include <httplib.h>
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "net/PlayerSignature.h"
#include "support/GameRun.h"

// Starts a game, fires steadily for a while with a reversal now and then, and stops, so
// the satellite breaks up and the game ends: between frames 2890 and 3420 on 1,300
// seeds tried, but the servers' seeds are random, so the tests leave a wide margin.
std::string OneGameKeys(int firstFrame = 5);
// Frames that hold one game of OneGameKeys to its game over, whatever the seed.
constexpr long kOneGameFrames = 4400;
// The same game twice in one run: a second start on the title after the first is over
// (the title comes back 250 frames after a game over).
std::string TwoGameKeys();
constexpr long kTwoGameFrames = 2 * kOneGameFrames + 400;

struct DesktopGame {
    std::string recording;           // what --record wrote
    std::vector<int64_t> gameOvers;  // the score shown at each game over
    std::vector<int64_t> gameOverFrames;
};

// Plays `keys` with the desktop game, headless, from `seed` for `frames` frames, and
// reads the recording and the trace.
DesktopGame RecordDesktopGame(uint32_t seed, const std::string& keys, long frames);

// A real korvald-scores on 127.0.0.1 and a free port, stopped with SIGTERM at the end.
class ServerProcess {
public:
    // `db`: a SQLite file or a PostgreSQL connection string.
    ServerProcess(const std::string& db, std::vector<std::string> extraArgs);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool Started() const { return port_ > 0; }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    httplib::Client Client() const;
    // Sends SIGTERM and waits; the exit status.
    int Stop();
    // Everything the server wrote to stderr so far.
    std::string Log() const;

private:
    pid_t pid_ = -1;
    int port_ = 0;
    std::filesystem::path logPath_;
};

struct Reply {
    int status = 0;
    nlohmann::json body;
    std::string text;
    std::string retryAfter;
};

Reply PostJson(httplib::Client& client, const std::string& path, const std::string& body);
Reply Get(httplib::Client& client, const std::string& path);

// A player key of the tests, made from a number: player 0 is the one every test plays as
// unless it says otherwise.
struct TestPlayer {
    net::PlayerSeed seed{};
    std::string Key() const;  // the public key, base64url
    std::string Fingerprint() const;
};
TestPlayer PlayerNumber(int n);

struct TicketInfo {
    std::string id;
    uint32_t seed = 0;
};
// A ticket for `player` (remembered: Submission signs with that ticket's key).
TicketInfo TakeTicket(httplib::Client& client, const TestPlayer& player = PlayerNumber(0));

// The body of a submission, signed by the key the ticket was taken for (player 0 for a
// ticket the tests did not take).
std::string Submission(const std::string& ticket, const std::string& name, int64_t score,
                       const std::string& recording, const std::string& version);
// The same, signed by `player`.
std::string SignedSubmission(const TestPlayer& player, const std::string& ticket,
                             const std::string& name, int64_t score, const std::string& recording,
                             const std::string& version);
// The recording with its seed line replaced.
std::string WithSeed(const std::string& recording, uint32_t seed);
// The recording with its version line saying `version`.
std::string WithVersion(const std::string& recording, const std::string& version);
