// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// hide, unhide and list: what the operator does to the table's entries, and sees of it.

#include <charconv>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>

#include "scores/AdminCommands.h"
#include "scores/TerminalText.h"

namespace scores {
namespace {

// Carries out hide, unhide and list on an open store. AdminHide and AdminUnhide share Move, which
// has ReadTarget parse the words and then gives the store the entry's id together with the
// AdminAction that records the step. AdminList reads entries and actions back and prints them as
// one text. Numbers must fill their whole word and lie within the caller's limits, and names,
// reasons and unexpected words pass through EscapeForTerminal before they are shown.
std::optional<int64_t> Number(const std::string& text, int64_t low, int64_t high)
{
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// The words of a hide or an unhide: the entry's id, and --reason TEXT.
struct Target {
    // 0 stands for not set: ReadTarget accepts ids from 1 only.
    int64_t id = 0;
    std::string reason;
};

// The id and --reason may come in either order. Whenever nullopt is returned, `problem` holds the
// message for the operator.
std::optional<Target> ReadTarget(const std::string& command, const std::vector<std::string>& args,
                                 bool reasonNeeded, std::string& problem)
{
    Target target;
    bool haveId = false;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--reason") {
            if (i + 1 >= args.size() || args[i + 1].empty()) {
                problem = "--reason needs a text";
                return std::nullopt;
            }
            // Takes the next word as it is, so a reason such as "12" is not read as the id. If
            // --reason is repeated, the last one counts.
            target.reason = args[++i];
        } else if (!haveId) {
            const auto id = Number(args[i], 1, INT64_MAX);
            if (!id) {
                problem = command + ": '" + EscapeForTerminal(args[i]) +
                          "' is not an entry's id (a whole number from 1)";
                return std::nullopt;
            }
            target.id = *id;
            haveId = true;
        } else {
            problem = command + ": unexpected '" + EscapeForTerminal(args[i]) + "'";
            return std::nullopt;
        }
    }
    if (!haveId) {
        problem = command + " needs an entry's id";
        return std::nullopt;
    }
    // Hide requires a reason; unhide passes false and may leave it empty.
    if (reasonNeeded && target.reason.empty()) {
        problem = command + " needs --reason TEXT: the reason is kept with the action";
        return std::nullopt;
    }
    return target;
}

// Both directions in one place, so that they differ only in the store call, the wording and
// whether a reason is required.
int Move(Store& store, const std::vector<std::string>& args, bool hide)
{
    const std::string command = hide ? "hide" : "unhide";
    std::string problem;
    const std::optional<Target> target = ReadTarget(command, args, hide, problem);
    if (!target) return AdminUsage(problem);
    // Goes into the same store call as the change, so the change is never asked for without its
    // record.
    const AdminAction action{WallClockMs(), command, std::to_string(target->id), target->reason};
    const bool moved = hide ? store.Hide(target->id, action) : store.Unhide(target->id, action);
    const std::string id = std::to_string(target->id);
    if (!moved) {
        return AdminFailed(hide ? "no listed entry has the id " + id
                                : "no hidden entry has the id " + id);
    }
    // The entry has already been moved by now: a 1 from here means only that the message could not
    // be written.
    return Print(hide ? "korvald-scores: entry " + id + " is hidden\n"
                      : "korvald-scores: entry " + id + " is listed again\n")
               ? 0
               : 1;
}

}  // namespace

int64_t WallClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Drops the milliseconds: 1500 gives "1970-01-01 00:00:01Z".
std::string UtcTime(int64_t ms)
{
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    // The "?" stays when gmtime_r cannot express the time, so the caller still gets a printable
    // text.
    char text[32] = "?";
    if (gmtime_r(&seconds, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%SZ", &utc);
    return text;
}

int AdminHide(Store& store, const std::vector<std::string>& args)
{
    return Move(store, args, true);
}

int AdminUnhide(Store& store, const std::vector<std::string>& args)
{
    return Move(store, args, false);
}

// --recent limits the entries and the actions separately, 20 of each by default, while --name
// narrows the entries alone.
int AdminList(Store& store, const std::vector<std::string>& args)
{
    int64_t recent = 20;
    std::optional<std::string> name;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that is the last word fails the i + 1 test and falls through to the branch
        // that asks for its value.
        if (args[i] == "--recent" && i + 1 < args.size()) {
            const auto n = Number(args[++i], 1, 100000);
            if (!n) return AdminUsage("--recent is a whole number from 1 to 100000");
            recent = *n;
        } else if (args[i] == "--name" && i + 1 < args.size()) {
            name = args[++i];
        } else if (args[i] == "--recent" || args[i] == "--name") {
            return AdminUsage(args[i] + " needs a value");
        } else {
            return AdminUsage("list: unexpected '" + EscapeForTerminal(args[i]) + "'");
        }
    }
    std::string out = name ? "Entries named " + EscapeForTerminal(*name) + ", newest first:\n"
                           : "Entries, newest first:\n";
    const std::vector<EntryRecord> entries = store.RecentEntries(recent, name);
    // Holds only the numbers and short fixed words of a row. The name is added to `out`
    // afterwards, so a long one is not cut at this size.
    char line[160];
    if (entries.empty()) {
        out += "  (none)\n";
    } else {
        std::snprintf(line, sizeof line, "  %8s  %-20s  %9s  %-6s  name\n", "id", "verified (UTC)",
                      "score", "state");
        out += line;
    }
    for (const EntryRecord& e : entries) {
        // The time has no width of its own because UtcTime's usual text is 20 characters, the
        // width the heading gives that column.
        std::snprintf(line, sizeof line, "  %8lld  %s  %9lld  %-6s  ", static_cast<long long>(e.id),
                      UtcTime(e.verifiedMs).c_str(), static_cast<long long>(e.score),
                      e.hidden ? "hidden" : "listed");
        out += line + EscapeForTerminal(e.name) + '\n';
    }
    out += "Operator actions, newest first:\n";
    const std::vector<AdminAction> actions = store.RecentActions(recent);
    if (actions.empty()) out += "  (none)\n";
    for (const AdminAction& a : actions) {
        out += "  " + UtcTime(a.atMs) + "  " + EscapeForTerminal(a.action);
        if (!a.target.empty()) out += ' ' + EscapeForTerminal(a.target);
        if (!a.reason.empty()) out += ": " + EscapeForTerminal(a.reason);
        out += '\n';
    }
    // Written in one go at the end, so a wrong option or a store that throws leaves no
    // half-printed list.
    return Print(out) ? 0 : 1;
}

}  // namespace scores
