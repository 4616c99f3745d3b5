// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A run that plays for a score server's table: the ticket taken at start-up (its seed is
// the run's), every finished game sent in the background with the run's recording so far,
// and the answers shown as the player's note and on stderr. Nothing of it reaches the
// game, the picture or the trace.
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/RunObserver.h"
#include "net/ScoreServer.h"

class KeyRecording;

// How long the end of a run waits for a game still being sent.
inline constexpr std::chrono::milliseconds kLastAnswerWait{3000};

// The server a run plays for and the ticket it took; both empty when none is named, or
// when it could not be reached (said in one line on stderr).
struct ScoreServerLink {
    std::unique_ptr<net::ScoreServer> server;
    std::optional<net::ScoreTicket> ticket;
    std::string url;
    // The day's seed to practise on when the day's attempts are used: nothing is sent.
    std::optional<uint32_t> practiceSeed;
};

// The server named by the command line, else by the settings file (`fromSettings`, whose
// address is checked here); opened through `open`, which is empty where the build has no
// HTTP client, with the player's key file. `request` says which ticket the run asks for.
ScoreServerLink JoinScoreServer(const std::string& fromOption, const std::string& fromSettings,
                                const net::ScoreServerFactory& open,
                                const net::TicketRequest& request = {});

// The name a run's games go under: the command line's, else the settings', else the one
// the key gives ("Player-" and its fingerprint), said once on stderr.
std::string ChoosePlayerName(const std::string& fromOption, const std::string& fromSettings,
                             const net::ScoreTicket& ticket);

// Sends each game of the run as it ends, under `name`, and tells what the server said.
class ScoreSubmitter : public RunObserver {
public:
    // `firstGameOnly`: a daily challenge's run, whose ticket lists its first game alone.
    ScoreSubmitter(net::ScoreServer& server, const KeyRecording& recording, std::string name,
                   bool firstGameOnly = false)
        : server_(server),
          recording_(recording),
          name_(std::move(name)),
          firstGameOnly_(firstGameOnly)
    {
    }

    void AfterFrame(TForm1& form, RunStatus&) override;
    // The window is gone: waits a little for the last answers and prints them.
    void Finish(bool started, RunStatus&) override;

private:
    void Tell(const net::ScoreAnswer& answer, bool onScreen) const;

    net::ScoreServer& server_;
    const KeyRecording& recording_;
    std::string name_;
    bool firstGameOnly_;
    int games_ = 0;
    bool wasOver_ = false;
};
