// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Admin.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "scores/AdminCommands.h"
#include "net/PlayerSignature.h"
#include "scores/EntriesJson.h"
#include "scores/NameSkeleton.h"
#include "scores/SqliteCopy.h"
#include "scores/Store.h"

namespace scores {
namespace {

constexpr const char* kAdminUsage =
    "Usage: korvald-scores admin [--db WHERE] COMMAND\n"
    "Acts on the table's database directly (never over the network).\n"
    "\n"
    "  --db WHERE     a SQLite file (default ./scores.db) or postgresql://...\n"
    "\n"
    "  backup FILE    a consistent copy of a SQLite table into the new file FILE, while\n"
    "                 servers run (PostgreSQL: use pg_dump)\n"
    "  restore FILE   puts a backup back (stop the servers first); the table it replaces\n"
    "                 is kept beside it as WHERE.before-restore-TIME (PostgreSQL:\n"
    "                 pg_restore)\n"
    "  export         the table as JSON lines on standard output, best first\n"
    "\n"
    "  hide ID --reason TEXT\n"
    "                 takes entry ID out of the table (its ranks, pages, totals, recording)\n"
    "                 as if it had never been listed; its game stays spent\n"
    "  unhide ID [--reason TEXT]\n"
    "                 lists a hidden entry again, whole, where it stood\n"
    "  list [--recent N] [--name NAME]\n"
    "                 the newest N entries (default 20; of NAME alone), listed or hidden,\n"
    "                 and the newest N operator actions\n"
    "  recheck        plays every listed entry of this build's version again and names\n"
    "                 those that no longer give their score (exit 1 when any); entries of\n"
    "                 other versions are counted\n"

    "  release-name NAME [REASON]\n"
    "                 frees NAME (and the names that look the same) for the next player\n"
    "                 key that lists under it, whether it was reserved or a key's\n"
    "  ban-key KEY [REASON]\n"
    "                 refuses the tickets and games of the player key KEY (its base64url\n"
    "                 text, as the game sends it); its listed games stay\n"
    "\n"
    "Every hide, unhide, recheck, backup, restore, release-name and ban-key is kept in the\n"
    "table with its time and reason.\n";

}  // namespace

int AdminUsage(const std::string& problem)
{
    std::fprintf(stderr, "korvald-scores: admin: %s (see korvald-scores admin --help)\n",
                 problem.c_str());
    return 2;
}

int AdminFailed(const std::string& problem)
{
    std::fprintf(stderr, "korvald-scores: admin: %s\n", problem.c_str());
    return 1;
}

bool Print(const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() ||
        std::fflush(stdout) != 0) {
        AdminFailed(std::string("cannot write the standard output: ") + std::strerror(errno));
        return false;
    }
    return true;
}

namespace {

int Usage(const std::string& problem) { return AdminUsage(problem); }
int Failed(const std::string& problem) { return AdminFailed(problem); }

bool IsPostgres(const std::string& where)
{
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// Keeps an action that is done already: when it cannot be kept, the command says so and
// fails, though what it did stays done.
int KeepAfter(const std::string& where, const AdminAction& action)
{
    std::fflush(stdout);
    try {
        OpenStore(where)->KeepAction(action);
    } catch (const std::exception& error) {
        return Failed("the " + action.action +
                      " is done, but it could not be kept in the table: " + error.what());
    }
    return 0;
}

int Export(const std::string& where)
{
    std::unique_ptr<Store> store = OpenStore(where);
    constexpr int64_t kPage = 100;
    // Pages by offset from one moment's total; an entry listed meanwhile may shift a
    // page by one, which a copy taken while servers run accepts.
    for (int64_t offset = 0;; offset += kPage) {
        const Page page = store->Best(0, offset, kPage);
        for (const Entry& entry : page.entries) {
            std::string line;
            AppendEntryJson(line, entry);
            line += '\n';
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
                return Failed(std::string("cannot write the standard output: ") +
                              std::strerror(errno));
            }
        }
        if (static_cast<int64_t>(page.entries.size()) < kPage) break;
    }
    if (std::fflush(stdout) != 0) {
        return Failed(std::string("cannot write the standard output: ") + std::strerror(errno));
    }
    return 0;
}

// Outside text in a line of ours: control characters shown as '?'.
std::string Shown(std::string text)
{
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

std::string ReasonGiven(const std::vector<std::string>& rest)
{
    return rest.size() > 1 ? rest[1] : "no reason given";
}

int ReleaseName(const std::string& where, const std::vector<std::string>& rest)
{
    if (rest.empty() || rest.size() > 2 || rest[0].empty()) {
        return Usage("release-name needs NAME and at most a REASON");
    }
    const std::optional<std::string> skeleton = NameSkeleton(rest[0]);
    if (!skeleton) return Failed("'" + Shown(rest[0]) + "' is no name (not Unicode text)");
    std::unique_ptr<Store> store = OpenStore(where);
    if (!store->ReleaseName(*skeleton, rest[0], NowMs(), ReasonGiven(rest))) {
        return Failed("no name like '" + Shown(rest[0]) + "' is listed");
    }
    std::printf("korvald-scores: '%s' is free for the next player who lists under it\n",
                Shown(rest[0]).c_str());
    return 0;
}

int BanKey(const std::string& where, const std::vector<std::string>& rest)
{
    if (rest.empty() || rest.size() > 2) return Usage("ban-key needs KEY and at most a REASON");
    if (!net::FromBase64Url<32>(rest[0])) {
        return Failed("'" + Shown(rest[0]) +
                      "' is no player key (32 bytes in unpadded base64url, 43 characters)");
    }
    std::unique_ptr<Store> store = OpenStore(where);
    store->BanKey(rest[0], NowMs(), ReasonGiven(rest));
    std::printf("korvald-scores: the key %s gets no more tickets and its games are refused\n",
                rest[0].c_str());
    return 0;
}

}  // namespace

int RunAdmin(const std::vector<std::string>& args)
{
    std::string where = "scores.db";
    size_t i = 0;
    if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
        std::fputs(kAdminUsage, stdout);
        return 0;
    }
    if (i < args.size() && args[i] == "--db") {
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--db needs a place");
        where = args[i + 1];
        i += 2;
    }
    if (i >= args.size()) return Usage("no command");
    const std::string command = args[i++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    try {
        if (command == "backup" || command == "restore") {
            if (rest.size() != 1 || rest[0].empty()) return Usage(command + " needs one FILE");
            if (IsPostgres(where)) {
                return Failed(command == "backup"
                                  ? "a PostgreSQL table is copied with pg_dump -Fc (see the "
                                    "operator's guide)"
                                  : "a PostgreSQL table comes back with pg_restore (see the "
                                    "operator's guide)");
            }
            if (command == "backup") {
                if (std::string error = BackupSqlite(where, rest[0]); !error.empty()) {
                    return Failed(error);
                }
                std::printf("korvald-scores: the table in %s is copied to %s\n", where.c_str(),
                            rest[0].c_str());
                return KeepAfter(where, {WallClockMs(), "backup", rest[0], ""});
            }
            std::string kept;
            if (std::string error = RestoreSqlite(rest[0], where, kept); !error.empty()) {
                return Failed(error);
            }
            std::printf("korvald-scores: %s is back in %s; the table it replaced is in %s\n",
                        rest[0].c_str(), where.c_str(), kept.c_str());
            // Kept in the table put back: that is the one the servers go on with.
            return KeepAfter(where,
                             {WallClockMs(), "restore", rest[0], "the table replaced is " + kept});
        }
        using Command = int (*)(Store&, const std::vector<std::string>&);
        static constexpr std::pair<const char*, Command> kOnTable[] = {{"export", nullptr},
                                                                       {"hide", AdminHide},
                                                                       {"unhide", AdminUnhide},
                                                                       {"list", AdminList},
                                                                       {"recheck", AdminRecheck}};
        for (const auto& [name, run] : kOnTable) {
            if (command != name) continue;
            // A mistyped path must not leave a new, empty table behind.
            if (!IsPostgres(where) && !std::filesystem::exists(where)) {
                return Failed("no table at " + where);
            }
            if (!run) {
                if (!rest.empty()) return Usage("export takes nothing more");
                return Export(where);
            }
            std::unique_ptr<Store> store = OpenStore(where);
            return run(*store, rest);
        }
        if (command == "release-name") return ReleaseName(where, rest);
        if (command == "ban-key") return BanKey(where, rest);
    } catch (const std::exception& error) {
        return Failed(error.what());
    }
    return Usage("unknown command '" + command + "'");
}

}  // namespace scores
