// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Backends.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>

// Every failure leaves where_ empty, which OnEachDatabase turns into a skipped test.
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
    // The process id separates test processes running at once, the counter the databases within
    // one process.
    static std::atomic<int> counter = 0;
    const std::string name =
        "korvald_test_" + std::to_string(getpid()) + "_" + std::to_string(counter++);
    PGconn* db = PQconnectdb(base.c_str());
    if (PQstatus(db) == CONNECTION_OK) {
        // The name is ours, made of letters, digits and underscores only.
        PGresult* made = PQexec(db, ("CREATE DATABASE " + name).c_str());
        if (PQresultStatus(made) == PGRES_COMMAND_OK) {
            // "/postgres" is nine characters, so the rest starts at the question mark:
            // USER@/postgres?host=D becomes USER@/korvald_test_71_0?host=D.
            where_ = base.substr(0, at) + "/" + name + base.substr(at + 9);
        }
        PQclear(made);
    }
    // libpq needs this even after a failed connection, to free the handle.
    PQfinish(db);
}
