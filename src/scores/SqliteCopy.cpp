// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/SqliteCopy.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include "io/ReplaceFile.h"

namespace scores {
namespace {

struct CloseDb {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using Db = std::unique_ptr<sqlite3, CloseDb>;

Db Open(const std::string& path, int flags, std::string& error)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    Db owned(db);
    if (rc != SQLITE_OK) {
        error = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        return nullptr;
    }
    sqlite3_busy_timeout(db, 10'000);
    return owned;
}

// Copies every page of `from` into `to` in one step: one consistent moment of `from`.
std::string Copy(sqlite3* from, sqlite3* to)
{
    sqlite3_backup* backup = sqlite3_backup_init(to, "main", from, "main");
    if (!backup) return sqlite3_errmsg(to);
    const int step = sqlite3_backup_step(backup, -1);
    const int finish = sqlite3_backup_finish(backup);
    if (step != SQLITE_DONE) return sqlite3_errstr(step);
    if (finish != SQLITE_OK) return sqlite3_errmsg(to);
    return "";
}

// The one answer of a statement that gives one text.
std::string One(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    std::string answer;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) == SQLITE_OK &&
        sqlite3_step(stmt) == SQLITE_ROW && sqlite3_column_text(stmt, 0)) {
        answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    }
    sqlite3_finalize(stmt);
    return answer;
}

// A temporary file beside `path`, made empty for SQLite to fill, only its owner's.
std::string Temporary(const std::string& path, std::string& error)
{
    std::string name = path + ".tmp-XXXXXX";
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        error = "cannot write beside " + path + ": " + std::strerror(errno);
        return "";
    }
    ::close(fd);
    return name;
}

// Syncs the temporary, then gives it the name `path` only where nothing is.
std::string Publish(const std::string& temp, const std::string& path)
{
    const int fd = ::open(temp.c_str(), O_RDONLY | O_CLOEXEC);
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!synced) return "cannot write " + path + ": " + std::strerror(errno);
    if (::link(temp.c_str(), path.c_str()) != 0) {
        if (errno == EEXIST) return path + " is there already: name a new file";
        return "cannot write " + path + ": " + std::strerror(errno);
    }
    const std::string folder = io::FolderOf(path);
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return "";
}

std::string CopyToNewFile(sqlite3* from, const std::string& file)
{
    std::string error;
    const std::string temp = Temporary(file, error);
    if (temp.empty()) return error;
    struct Tidy {
        const std::string& temp;
        ~Tidy() { ::unlink(temp.c_str()); }
    } tidy{temp};
    {
        Db to = Open(temp, SQLITE_OPEN_READWRITE, error);
        if (!to) return error;
        if (std::string failed = Copy(from, to.get()); !failed.empty()) {
            return "cannot copy into " + file + ": " + failed;
        }
        // The copy stands alone: one file, no -wal beside it.
        char* message = nullptr;
        if (sqlite3_exec(to.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, &message) !=
            SQLITE_OK) {
            std::string failed = message ? message : "failed";
            sqlite3_free(message);
            return "cannot copy into " + file + ": " + failed;
        }
    }
    return Publish(temp, file);
}

std::string Now()
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

}  // namespace

std::string BackupSqlite(const std::string& db, const std::string& file)
{
    std::string error;
    struct stat info {};
    if (::stat(db.c_str(), &info) != 0) return "no table at " + db;
    Db from = Open(db, SQLITE_OPEN_READONLY, error);
    if (!from) return error;
    if (One(from.get(), "SELECT name FROM sqlite_master WHERE name = 'entries'") != "entries") {
        return db + " is no Korvald table";
    }
    return CopyToNewFile(from.get(), file);
}

std::string RestoreSqlite(const std::string& backup, const std::string& db, std::string& kept)
{
    std::string error;
    Db from = Open(backup, SQLITE_OPEN_READONLY, error);
    if (!from) return error;
    if (One(from.get(), "PRAGMA integrity_check") != "ok" ||
        One(from.get(), "SELECT name FROM sqlite_master WHERE name = 'entries'") != "entries") {
        return backup + " is no whole Korvald table: nothing was changed";
    }
    Db to = Open(db, SQLITE_OPEN_READWRITE, error);
    if (!to) return error;
    kept = db + ".before-restore-" + Now();
    if (std::string failed = CopyToNewFile(to.get(), kept); !failed.empty()) {
        kept.clear();
        return failed + ": nothing was changed";
    }
    if (std::string failed = Copy(from.get(), to.get()); !failed.empty()) {
        return "cannot restore into " + db + ": " + failed + " (the table before is in " + kept +
               ")";
    }
    return "";
}

}  // namespace scores
