// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <stdexcept>

#include "scores/Store.h"

namespace scores {

std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
std::unique_ptr<Store> OpenPostgresStore(const std::string& connection);

std::unique_ptr<Store> OpenStore(const std::string& where)
{
    // rfind from position 0 tests the prefix alone. Any other text, such as "scores.db", goes to
    // SQLite as a path.
    if (where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0) {
        return OpenPostgresStore(where);
    }
    return OpenSqliteStore(where);
}

}  // namespace scores
