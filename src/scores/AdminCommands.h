// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The operator's commands that act on the entries: each takes the command's words after
// its name, prints what it did, and returns the exit code (0 done, 1 failed, 2 a wrong
// command line), as RunAdmin does.
#include <cstdint>
#include <string>
#include <vector>

#include "scores/Store.h"

namespace scores {

int AdminHide(Store& store, const std::vector<std::string>& args);
int AdminUnhide(Store& store, const std::vector<std::string>& args);
int AdminList(Store& store, const std::vector<std::string>& args);
// Plays every listed entry of this build's simulation again; 1 when any no longer gives
// the score it is listed with.
int AdminRecheck(Store& store, const std::vector<std::string>& args);

// What the commands share.
int AdminUsage(const std::string& problem);
int AdminFailed(const std::string& problem);
int64_t WallClockMs();
// "2027-01-04 19:45:38Z"
std::string UtcTime(int64_t ms);
// Writes all of `text` to the standard output; false (and says so) when it could not.
bool Print(const std::string& text);

}  // namespace scores
