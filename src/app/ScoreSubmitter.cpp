// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/ScoreSubmitter.h"

#include <cstdio>

#include "app/InputObservers.h"
#include "app/Options.h"
#include "app/Preferences.h"
#include "cdx/OnScreenNote.h"
#include "game/SimulationVersion.h"
#include "game/uMainform.h"

namespace {

// Carries a run through play for a score server: server and ticket are settled before the game
// starts, games are sent as they end, and the last answers are collected when the run is over.
// JoinScoreServer must come first, since ChoosePlayerName needs its ticket and ScoreSubmitter
// keeps a reference to its server. A failed join gives a link without a ticket, and the run then
// plays on with nothing sent. AfterFrame and Finish both report answers through Tell.
void Say(const std::string& line) { std::fprintf(stderr, "korvald: %s\n", line.c_str()); }

// The note stays short enough for the band under the picture; stderr has it whole.
std::string Short(std::string text)
{
    constexpr size_t kLimit = 48;
    // The dots count towards the limit: a message of 60 characters keeps its first 45, and one of
    // exactly 48 stays whole.
    if (text.size() > kLimit) text = text.substr(0, kLimit - 3) + "...";
    return text;
}

}  // namespace

// A ticket in the returned link implies an open server, which the caller relies on when it
// dereferences the server.
ScoreServerLink JoinScoreServer(const std::string& fromOption, const std::string& fromSettings,
                                const net::ScoreServerFactory& open,
                                const net::TicketRequest& request)
{
    ScoreServerLink link;
    link.url = fromOption;
    // The option wins, and the settings' address is then not even checked. A bad address in the
    // settings costs the run its server but does not stop it.
    if (link.url.empty() && !fromSettings.empty()) {
        const std::string problem =
            CheckScoreServerUrl(fromSettings, "KorvaldPrefs.ini: ScoreServer=");
        if (!problem.empty()) {
            Say(problem + "; playing without a score server");
            return {};
        }
        link.url = fromSettings;
    }
    if (link.url.empty()) return {};
    // The address has passed the check: one line of plain characters.
    const std::string where = "the score server at " + link.url;
    // The factory is tested before it is called, so a missing client and a factory that returns
    // nothing end the same way.
    if (!open || !(link.server = open(link.url, kPlayerKeyFile))) {
        Say("this build cannot reach " + where + "; playing without it");
        return {};
    }
    std::string error;
    std::string reason;
    link.ticket = link.server->TakeTicket(request, error, reason);
    if (!link.ticket) {
        if (reason == "attempts_used") {
            std::string why;
            const std::optional<uint32_t> seed = link.server->TodaysSeed(why);
            Say(seed ? std::string("today's three attempts at the daily challenge are used: "
                                   "practising on the day's seed, and nothing is sent")
                     : "today's three attempts at the daily challenge are used, and the day's "
                       "seed cannot be had (" +
                           why + "): playing with a seed of our own, and nothing is sent");
            // Without a ticket the caller creates no submitter. If the day's seed could not be had
            // either, practiceSeed is empty and the caller chooses a seed as it does without a
            // server.
            return {nullptr, std::nullopt, link.url, seed};
        } else {
            // An empty reason is worded as a failed connection, any other as the server's refusal.
            Say(where + (reason.empty() ? " cannot be reached (" : " gives no ticket (") + error +
                "): playing with a seed of our own, and nothing is sent");
        }
        return {};
    }
    if (link.ticket->newKey) {
        Say(std::string("a new player key was made in ") + kPlayerKeyFile +
            ": your names belong to it. Copy the file to play under them elsewhere; lose it "
            "and they are lost");
    }
    Say(std::string(request.daily ? "playing the daily challenge of "
                                  : "playing for the score table of ") +
        where + ": each finished game is sent there");
    return link;
}

std::string ChoosePlayerName(const std::string& fromOption, const std::string& fromSettings,
                             const net::ScoreTicket& ticket)
{
    if (!fromOption.empty()) return fromOption;
    if (!fromSettings.empty()) return fromSettings;
    const std::string name = "Player-" + ticket.keyFingerprint;
    Say("no player name given (--player-name or PlayerName=): the games are listed as " + name);
    return name;
}

void ScoreSubmitter::AfterFrame(TForm1& form, RunStatus&)
{
    const bool over = form.Play.GameState == gsGameOverInit;
    // Only the change into game over counts. While that state lasts, wasOver_ stays true, so one
    // game is not sent again in the next frame.
    if (over && !wasOver_) {
        if (!firstGameOnly_ || games_ == 0) {
            // The counter goes up while the entry is built, so games are numbered from 1.
            server_.Submit(
                {++games_, name_, form.Play.Score, kSimulationVersion, recording_.Text()});
        } else if (games_++ == 1) {
            // A daily run goes on counting games it does not send. The second game finds the
            // counter at 1 and brings this message; the third finds 2, so it is not repeated.
            Say("the daily challenge lists only a run's first game: this one and those after it "
                "are not sent");
            cdx::ShowNote("Daily: only the first game counts");
        }
    }
    wasOver_ = over;
    // Polled each frame, since an answer can come many frames after its game ended.
    for (const net::ScoreAnswer& answer : server_.TakeAnswers()) Tell(answer, true);
}

void ScoreSubmitter::Finish(bool, RunStatus&)
{
    if (games_ == 0) return;
    const bool answered = server_.WaitForAnswers(kLastAnswerWait);
    // Answers that did arrive are told even when the wait ran out.
    for (const net::ScoreAnswer& answer : server_.TakeAnswers()) Tell(answer, false);
    if (!answered) Say("no answer from the score server in time: the last game may not be listed");
}

// Only the note has the server's message shortened. Finish passes false for onScreen because the
// window is gone by then.
void ScoreSubmitter::Tell(const net::ScoreAnswer& answer, bool onScreen) const
{
    using Kind = net::ScoreAnswer::Kind;
    const std::string score = "score " + std::to_string(answer.score);
    std::string note;
    std::string line = "game " + std::to_string(answer.game) + ", " + score + ": ";
    switch (answer.kind) {
        case Kind::Listed:
            note = "verified: rank " + std::to_string(answer.rank);
            line += "verified and listed at rank " + std::to_string(answer.rank);
            break;
        case Kind::Refused:
            note = "not listed: " + Short(answer.message);
            line += "not listed: " + answer.message +
                    (answer.reason.empty() ? "" : " (" + answer.reason + ")");
            break;
        case Kind::NoAnswer:
            note = "not sent: " + Short(answer.message);
            line += "not sent: " + answer.message;
            break;
    }
    if (answer.sentAgain) line += "; it goes again after the next game, or at the end";
    Say(line);
    if (onScreen) cdx::ShowNote("Score " + std::to_string(answer.score) + " " + note);
}
