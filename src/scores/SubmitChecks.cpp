// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/SubmitChecks.h"

#include <algorithm>
#include <ranges>

#include "scores/CheckEnd.h"
#include "scores/Recording.h"

namespace scores {
namespace {

bool SameLine(const ScriptEvent& a, const ScriptEvent& b)
{
    return a.frame == b.frame && a.kind == b.kind &&
           (a.kind == ScriptEvent::Kind::Close || a.key == b.key);
}

}  // namespace

bool IsListedGameAgain(const InputScript& sent, const InputScript& listed, int64_t listedEnd)
{
    if (!sent.seed || sent.seed != listed.seed) return false;
    if (LastKeyFrame(sent) > listedEnd) return false;  // keys after it may start a game
    const auto upToEnd = [listedEnd](const ScriptEvent& e) { return e.frame <= listedEnd; };
    return std::ranges::equal(sent.events | std::views::take_while(upToEnd),
                              listed.events | std::views::take_while(upToEnd), SameLine);
}

std::optional<Refusal> RefuseBeforePlay(const Submission& submission,
                                        const std::optional<Ticket>& ticket, int64_t nowMs,
                                        int64_t ticketLifetimeMs, Store& store)
{
    if (!ticket) return Refuse(ReasonNamed("ticket_unknown"));
    // A ticket is its key's: to any other it is no ticket at all (a ticket of before keys
    // is anybody's).
    if (!ticket->key.empty() && ticket->key != submission.key) {
        return Refuse(ReasonNamed("ticket_unknown"), "no such ticket for this player key");
    }
    if (store.KeyBanned(submission.key)) return Refuse(ReasonNamed("key_banned"));
    if (nowMs - ticket->issuedMs > ticketLifetimeMs) {
        return Refuse(ReasonNamed("ticket_expired"));
    }
    if (submission.script.seed != ticket->seed) {
        return Refuse(ReasonNamed("seed_mismatch"));
    }
    if (ticket->gamesSubmitted == 0) return std::nullopt;
    // Only a daily run's first game starts from the day's seed.
    if (ticket->dailyDay >= 0) {
        return Refuse(ReasonNamed("ticket_used"), "a daily ticket lists only its run's first game");
    }
    const std::optional<ListedGame> last =
        store.FindListedGame(ticket->id, ticket->gamesSubmitted - 1);
    // Only a recording whose keys end by the listed game over can be that game again.
    if (!last || LastKeyFrame(submission.script) > last->frames) return std::nullopt;
    const ParsedRecording listed = ParseRecording(last->recording);
    if (listed.problem != ParsedRecording::Problem::None) return std::nullopt;
    if (IsListedGameAgain(submission.script, listed.script, last->frames)) {
        return Refuse(ReasonNamed("ticket_used"));
    }
    return std::nullopt;
}

}  // namespace scores
