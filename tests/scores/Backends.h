// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The databases the server's tests run against: a SQLite file of the test's own, and,
// when KORVALD_TEST_POSTGRES names a PostgreSQL cluster
// (postgresql://USER@/postgres?host=SOCKET_DIR&port=PORT), a fresh database in it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/GameRun.h"

enum class Backend { Sqlite, Postgres };

inline std::string BackendName(Backend backend)
{
    return backend == Backend::Sqlite ? "SQLite" : "PostgreSQL";
}

// A database of the test's own; empty when the backend is not available here.
class TestDatabase {
public:
    explicit TestDatabase(Backend backend);
    const std::string& Where() const { return where_; }

private:
    GameDir dir_{false};
    std::string where_;
};

// A test run once on each database; it skips, saying why, where the database is not here.
class OnEachDatabase : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        database_ = std::make_unique<TestDatabase>(GetParam());
        if (database_->Where().empty()) {
            GTEST_SKIP() << BackendName(GetParam())
                         << " is not available here (KORVALD_TEST_POSTGRES)";
        }
    }

    std::unique_ptr<TestDatabase> database_;
};

// Runs `sql` on the database by hand, as an operator's SQL shell would, outside the
// store; the first column of every row as text. Fails the test when it cannot.
std::vector<std::string> RunSqlByHand(Backend backend, const std::string& where,
                                      const std::string& sql);
