// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The face of a score server that proves scores by playing their recordings again: a
// ticket (the seed a run starts with) and the run's finished games, each sent with the
// player's name, its score and the run's recording so far. Plain C++: the game's runner
// includes it, the desktop's HTTP client (CurlScoreServer) stands behind it.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace net {

struct ScoreTicket {
    std::string id;
    uint32_t seed = 0;
    // The player key the ticket was given to: the first 10 hex digits of its SHA-256
    // (the name of a player who gives none is "Player-" and these), and whether it was
    // made just now.
    std::string keyFingerprint;
    bool newKey = false;
};

// What a run asks a ticket for.
struct TicketRequest {
    bool daily = false;  // the day's seed, one of the day's few attempts
};

// One finished game of the run that holds the ticket.
struct ScoreSubmission {
    int game = 1;  // the run's first game is 1
    std::string name;
    int64_t score = 0;
    std::string version;    // the simulation version
    std::string recording;  // the run's input script so far, seed line included
};

struct ScoreAnswer {
    enum class Kind {
        Listed,    // verified and stored: rank is set
        Refused,   // the server said no: reason and message are set
        NoAnswer,  // not delivered, or no word back: message says why
    };
    Kind kind = Kind::NoAnswer;
    int game = 1;
    int64_t score = 0;  // the score sent
    int64_t rank = 0;
    std::string reason;   // the server's machine-readable reason ("score_mismatch")
    std::string message;  // one line for a person
    // Not listed for now: the game goes again before the next one, or at the run's end.
    bool sentAgain = false;
};

class ScoreServer {
public:
    virtual ~ScoreServer() = default;

    // Asks for a ticket for the player's key (made first when there is none) and waits
    // for it, about a second at most: the ticket, or nullopt with `error` saying in a
    // few words why not, and `reason` the server's word for it when it said one.
    virtual std::optional<ScoreTicket> TakeTicket(const TicketRequest& request, std::string& error,
                                                  std::string& reason) = 0;
    // The daily challenge's seed of today, to practise on (about a second at most); nullopt
    // with `error` saying why not.
    virtual std::optional<uint32_t> TodaysSeed(std::string& error) = 0;
    // Sends a finished game of the ticket's run in the background, after those before
    // it; never waits.
    virtual void Submit(ScoreSubmission submission) = 0;
    // The answers that came in since the last call; never waits.
    virtual std::vector<ScoreAnswer> TakeAnswers() = 0;
    // Waits at most `limit` for the games sent so far to be answered (one that could not
    // be sent goes once more); true when none is left unanswered.
    virtual bool WaitForAnswers(std::chrono::milliseconds limit) = 0;
};

// Opens a client of the server at `url` (checked: http:// or https://) that signs with
// the player key kept at `keyPath`. Set by the program's entry where it has an HTTP
// client; the browser build has none.
using ScoreServerFactory =
    std::function<std::unique_ptr<ScoreServer>(const std::string& url, const std::string& keyPath)>;

}  // namespace net
