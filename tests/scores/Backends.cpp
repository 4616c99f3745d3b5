// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Backends.h"

#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

// Gives each test a database of its own, a SQLite file or a fresh PostgreSQL database, and runs
// plain SQL on it past the store's own code. The address in where_ has the form RunSqlByHand
// takes. It is left unset when KORVALD_TEST_POSTGRES is missing or empty, has no "/postgres?" in
// it, or the database cannot be created.
TestDatabase::TestDatabase(Backend backend)
{
    if (backend == Backend::Sqlite) {
        where_ = (dir_ / "scores.db").string();
        return;
    }
    const char* cluster = std::getenv("KORVALD_TEST_POSTGRES");
    if (!cluster || !*cluster) return;
    const std::string base = cluster;
    const size_t at = base.find("/postgres?");
    if (at == std::string::npos) return;
    static std::atomic<int> counter = 0;
    const std::string name =
        "korvald_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    PGconn* db = PQconnectdb(base.c_str());
    if (PQstatus(db) == CONNECTION_OK) {
        // The name is ours, made of letters, digits and underscores only.
        PGresult* made = PQexec(db, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(made) == PGRES_COMMAND_OK) {
            // The 9 skips "/postgres" and keeps the "?", so /postgres?x becomes /name?x with the
            // connection settings intact.
            where_ = base.substr(0, at) + "/" + name + base.substr(at + 9);
        }
        PQclear(made);
    }
    PQfinish(db);
}

std::vector<std::string> RunSqlByHand(Backend backend, const std::string& where,
                                      const std::string& sql)
{
    std::vector<std::string> column;
    if (backend == Backend::Sqlite) {
        sqlite3* db = nullptr;
        if (sqlite3_open(where.c_str(), &db) != SQLITE_OK) {
            ADD_FAILURE() << "cannot open " << where;
            // SQLite usually hands back a handle even when opening fails, and it still has to be
            // closed.
            sqlite3_close(db);
            return column;
        }
        char* error = nullptr;
        // A NULL becomes an empty string, as PQgetvalue also gives it, so both backends return the
        // same column.
        const auto row = [](void* into, int n, char** values, char**) {
            static_cast<std::vector<std::string>*>(into)->push_back(n > 0 && values[0] ? values[0]
                                                                                       : "");
            return 0;
        };
        if (sqlite3_exec(db, sql.c_str(), row, &column, &error) != SQLITE_OK) {
            ADD_FAILURE() << sql << ": " << (error ? error : "failed");
        }
        sqlite3_free(error);
        sqlite3_close(db);
        return column;
    }
    PGconn* db = PQconnectdb(where.c_str());
    PGresult* result = PQexec(db, sql.c_str());
    // A failed connection also ends up here, since PQexec then yields no good status.
    const ExecStatusType status = PQresultStatus(result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        ADD_FAILURE() << sql << ": " << PQresultErrorMessage(result);
    } else {
        for (int i = 0; i < PQntuples(result); ++i) column.push_back(PQgetvalue(result, i, 0));
    }
    PQclear(result);
    PQfinish(db);
    return column;
}
