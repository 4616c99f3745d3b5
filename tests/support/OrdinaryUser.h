// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Root reads and writes past every permission, so a test of a refusal runs the game as
// the ordinary user 65534 when the tests run as root. That user may not reach the build
// at all (a clone inside a folder only its owner may enter, as `mktemp -d` makes), so
// it runs a copy of the game and its art in a folder of their own, readable by all.
#include <filesystem>
#include <string>
#include <vector>

#include "support/GameRun.h"

struct OrdinaryUser {
    std::vector<std::string> prefix;  // what drops root; nothing when not root
    std::string binary;               // the game that user can run
    std::filesystem::path art;        // the art that user can read
    std::string unavailable;          // why the game cannot run as that user; empty when it can

    // Points `dir`'s art/ at art this user can read.
    void LinkArt(const GameDir& dir) const;
    GameResult Run(const GameDir& dir, const std::vector<std::string>& args) const;
};

// Made once per test program (the copies are removed at its exit).
const OrdinaryUser& AsOrdinaryUser();
