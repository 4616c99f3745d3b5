// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Admin.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "net/PlayerSignature.h"
#include "scores/EntriesJson.h"
#include "scores/NameSkeleton.h"
#include "scores/SqliteCopy.h"
#include "scores/Store.h"

namespace scores {
namespace {

// Runs the operator's commands from the words that follow "admin". RunAdmin reads an optional --db
// and the command word, then passes the words left over to the command's own code, which checks
// them before a database is opened. Backup and restore work on SQLite files and are refused for
// PostgreSQL, while export, release-name and ban-key go through Store. Usage and Failed print the
// problem to standard error and give the exit code, 2 or 1, and an exception thrown by a command
// ends in Failed too.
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
    "  release-name NAME [REASON]\n"
    "                 frees NAME (and the names that look the same) for the next player\n"
    "                 key that lists under it, whether it was reserved or a key's\n"
    "  ban-key KEY [REASON]\n"
    "                 refuses the tickets and games of the player key KEY (its base64url\n"
    "                 text, as the game sends it); its listed games stay\n"
    "Each of the last two is kept in the database's log of actions with its time and REASON.\n";

// Callers return its result directly, so the 2 becomes the exit code and a script can tell a wrong
// command line from a command that failed.
int Usage(const std::string& problem)
{
    std::fprintf(stderr, "korvald-scores: admin: %s (see korvald-scores admin --help)\n",
                 problem.c_str());
    return 2;
}

int Failed(const std::string& problem)
{
    std::fprintf(stderr, "korvald-scores: admin: %s\n", problem.c_str());
    return 1;
}

// Searching backwards from position 0 can match only at the start, so this is a prefix test: a
// file path that has the scheme further in still counts as SQLite. Capitals in the scheme do not
// match.
bool IsPostgres(const std::string& where)
{
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

// Writes one JSON object per line, page by page, and stops at the first failed write. The caller
// has already refused extra words.
int Export(const std::string& where)
{
    std::unique_ptr<Store> store = OpenStore(where);
    // The page size is also the test for the end: a page with fewer entries is taken as the last,
    // so Best must be able to return this many at once.
    constexpr int64_t kPage = 100;
    // Pages by offset from one moment's total; an entry listed meanwhile may shift a
    // page by one, which a copy taken while servers run accepts.
    for (int64_t offset = 0;; offset += kPage) {
        const Page page = store->Best(0, offset, kPage);
        for (const Entry& entry : page.entries) {
            // AppendEntryJson adds to what is there, so each entry starts with an empty string.
            std::string line;
            AppendEntryJson(line, entry);
            line += '\n';
            if (std::fwrite(line.data(), 1, line.size(), stdout) != line.size()) {
                return Failed(std::string("cannot write the standard output: ") +
                              std::strerror(errno));
            }
        }
        // With 250 entries the pages hold 100, 100 and 50, and the third ends the loop. With
        // exactly 200 it takes a third, empty page to end it.
        if (static_cast<int64_t>(page.entries.size()) < kPage) break;
    }
    // fwrite may only have filled the stream's buffer, so a full disk can show up as late as this.
    // Without the check a cut-off export could still return 0.
    if (std::fflush(stdout) != 0) {
        return Failed(std::string("cannot write the standard output: ") + std::strerror(errno));
    }
    return 0;
}

// Outside text in a line of ours: control characters shown as '?'.
std::string Shown(std::string text)
{
    for (char& c : text) {
        // The cast is needed because char may be signed: the bytes of a UTF-8 letter, 0x80 and up,
        // would then be negative, fall below 0x20 and turn into '?'.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    return text;
}

// Wall-clock milliseconds since 1970, handed to the store as the time of the action.
int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Word 0 is the name or key and word 1 the reason. Callers refuse more than two words first, so
// nothing typed is dropped here.
std::string ReasonGiven(const std::vector<std::string>& rest)
{
    return rest.size() > 1 ? rest[1] : "no reason given";
}

// Looks the name up by its skeleton, so names that share the skeleton are meant together; the name
// as typed goes to the store as well.
int ReleaseName(const std::string& where, const std::vector<std::string>& rest)
{
    // A reason of several words has to be quoted: NAME followed by "too rude" without quotes makes
    // three words and is refused instead of being cut to "too".
    if (rest.empty() || rest.size() > 2 || rest[0].empty()) {
        return Usage("release-name needs NAME and at most a REASON");
    }
    // Worked out before the store is opened, so text that has no skeleton fails without touching
    // the database.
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
    // Only the form is checked here; the store gets the text itself, not the decoded bytes. 32
    // bytes are 256 bits, and at 6 bits a character that takes 43 characters.
    if (!net::FromBase64Url<32>(rest[0])) {
        return Failed("'" + Shown(rest[0]) +
                      "' is no player key (32 bytes in unpadded base64url, 43 characters)");
    }
    std::unique_ptr<Store> store = OpenStore(where);
    // No result is looked at: a failure reaches the operator only as an exception, which RunAdmin
    // catches.
    store->BanKey(rest[0], NowMs(), ReasonGiven(rest));
    std::printf("korvald-scores: the key %s gets no more tickets and its games are refused\n",
                rest[0].c_str());
    return 0;
}

}  // namespace

// Options count only in front of the command. In "export --db x" the last two words belong to
// export, which refuses them.
int RunAdmin(const std::vector<std::string>& args)
{
    // A relative path, so the default depends on the directory the command is started in.
    std::string where = "scores.db";
    size_t i = 0;
    if (i < args.size() && (args[i] == "--help" || args[i] == "-h")) {
        std::fputs(kAdminUsage, stdout);
        return 0;
    }
    if (i < args.size() && args[i] == "--db") {
        if (i + 1 >= args.size() || args[i + 1].empty()) return Usage("--db needs a place");
        where = args[i + 1];
        // Steps over the option and its value: for "--db x.db export", i goes from 0 to 2, and the
        // command is then args[2].
        i += 2;
    }
    if (i >= args.size()) return Usage("no command");
    const std::string command = args[i++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
    try {
        if (command == "backup" || command == "restore") {
            // Checked before the kind of database, so a missing FILE gives 2 for PostgreSQL as
            // well.
            if (rest.size() != 1 || rest[0].empty()) return Usage(command + " needs one FILE");
            if (IsPostgres(where)) {
                return Failed(command == "backup"
                                  ? "a PostgreSQL table is copied with pg_dump -Fc (see the "
                                    "operator's guide)"
                                  : "a PostgreSQL table comes back with pg_restore (see the "
                                    "operator's guide)");
            }
            if (command == "backup") {
                // An empty string means success; anything else is the message to show. Both copy
                // functions take the source first, so the arguments swap places between backup and
                // restore.
                if (std::string error = BackupSqlite(where, rest[0]); !error.empty()) {
                    return Failed(error);
                }
                std::printf("korvald-scores: the table in %s is copied to %s\n", where.c_str(),
                            rest[0].c_str());
                return 0;
            }
            // Filled in by RestoreSqlite with the place of the replaced table, which the operator
            // needs in order to go back to it.
            std::string kept;
            if (std::string error = RestoreSqlite(rest[0], where, kept); !error.empty()) {
                return Failed(error);
            }
            std::printf("korvald-scores: %s is back in %s; the table it replaced is in %s\n",
                        rest[0].c_str(), where.c_str(), kept.c_str());
            return 0;
        }
        if (command == "export") {
            if (!rest.empty()) return Usage("export takes nothing more");
            return Export(where);
        }
        if (command == "release-name") return ReleaseName(where, rest);
        if (command == "ban-key") return BanKey(where, rest);
    } catch (const std::exception& error) {
        return Failed(error.what());
    }
    // Reached only when no command matched, since each branch above returns.
    return Usage("unknown command '" + command + "'");
}

}  // namespace scores
