// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The operator's commands: `korvald-scores admin --db WHERE COMMAND ...`. They act on
// the database directly, never over the network, so there is no admin password to
// leak: whoever may open the database may run them.
#include <string>
#include <vector>

namespace scores {

// `args`: what follows "admin". Returns the exit code: 0 done, 1 failed, 2 a wrong
// command line.
int RunAdmin(const std::vector<std::string>& args);

}  // namespace scores
