// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// recheck: every listed entry of this build's simulation played again by the step alone,
// as the server checked it; entries of another version are counted, not played (their
// rules are not this build's).

#include <map>

#include "game/SimulationVersion.h"
#include "scores/AdminCommands.h"
#include "scores/Recording.h"
#include "scores/TerminalText.h"
#include "scores/Verifier.h"

namespace scores {
namespace {

// What is wrong with the entry played again; empty when it gives what it is listed with.
std::string Problem(const CheckedEntry& e)
{
    const ParsedRecording parsed = ParseRecording(e.recording);
    if (parsed.problem != ParsedRecording::Problem::None) {
        return "the recording cannot be read: " + parsed.message;
    }
    if (parsed.script.version && *parsed.script.version != kSimulationVersion) {
        return "the recording is of version " + *parsed.script.version;
    }
    const Verification played = Verify(parsed.script, e.game, kMaxRecordingFrames);
    if (played.outcome != Verification::Outcome::GameOver) {
        return "played again, game " + std::to_string(e.game + 1) + " is never over";
    }
    if (played.score == e.score && played.frames == e.frames) return {};
    return "played again, score " + std::to_string(played.score) + " at frame " +
           std::to_string(played.frames);
}

}  // namespace

int AdminRecheck(Store& store, const std::vector<std::string>& args)
{
    if (!args.empty()) return AdminUsage("recheck takes nothing more");
    int64_t checked = 0, failed = 0;
    std::map<std::string, int64_t> others;
    // A page at a time by id: recordings are up to a megabyte each.
    constexpr int64_t kPage = 50;
    for (int64_t after = 0;;) {
        const std::vector<CheckedEntry> page = store.ListedAfter(after, kPage);
        for (const CheckedEntry& e : page) {
            after = e.id;
            if (e.version != kSimulationVersion) {
                ++others[e.version];
                continue;
            }
            ++checked;
            const std::string problem = Problem(e);
            if (problem.empty()) continue;
            ++failed;
            if (!Print("entry " + std::to_string(e.id) + " (" + EscapeForTerminal(e.name) +
                       "): listed with score " + std::to_string(e.score) + " at frame " +
                       std::to_string(e.frames) + "; " + EscapeForTerminal(problem) + "\n")) {
                return 1;
            }
        }
        if (static_cast<int64_t>(page.size()) < kPage) break;
    }
    std::string summary = "checked " + std::to_string(checked) + " of version " +
                          kSimulationVersion + ": " +
                          (failed == 0 ? std::string("every one gives its score")
                                       : std::to_string(failed) + " no longer give their score");
    for (const auto& [version, n] : others) {
        summary += "; " + std::to_string(n) + " of version " + EscapeForTerminal(version) +
                   " not played (another build's rules)";
    }
    store.KeepAction({WallClockMs(), "recheck", "", summary});
    if (!Print("korvald-scores: " + summary + "\n")) return 1;
    return failed == 0 ? 0 : 1;
}

}  // namespace scores
