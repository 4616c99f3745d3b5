// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A SQLite table copied whole while servers run, and put back. Copying scores.db with cp
// while a server writes can give a file without its tables: the newest pages live in the
// -wal file until a checkpoint. SQLite's own online backup reads one consistent moment
// of the table, whatever is being written meanwhile.
#include <string>

namespace scores {

// Writes a copy of the table in `db` to `file`, a new file (never over anything there),
// readable by its owner alone: the copy holds everything the table does. Empty on
// success, else one line saying why.
std::string BackupSqlite(const std::string& db, const std::string& file);

// Puts the copy in `backup` back as the table in `db` (stop the servers first). The copy
// must be a whole Korvald table; the table it replaces is kept beside it first, as
// `<db>.before-restore-<time>`, so that no restore loses anything. Empty on success, else
// one line saying why; `kept` names the file the old table went to.
std::string RestoreSqlite(const std::string& backup, const std::string& db, std::string& kept);

}  // namespace scores
