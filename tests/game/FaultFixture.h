// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the tests of failing files, settings, outputs and machines share: a working folder
// whose art and settings can be broken at will, and the checks every such run must pass.
#include <filesystem>
#include <string>

#include "support/GameRun.h"
#include "support/Scripts.h"

namespace fault_test {

inline const std::filesystem::path kArt = std::filesystem::path(KORVALD_BUILD_DIR) / "art";
inline const std::string kOldSettings = "[Settings]\nHi=900\n";

// Starts a game, fires a few shots and closes the window in frame 120.
inline const std::string kShortGame = Tap(2) + Tap(10) + Tap(14) + Tap(18) + "120 close\n";

// A working folder with its own art/ of links to the generated files, where any file can
// be taken away or replaced, and a settings file holding an old high score.
class FaultDir : public GameDir {
public:
    FaultDir();

    void Remove(const std::string& asset) const;
    void Replace(const std::string& asset, const std::string& bytes) const;
};

// A small memory disk mounted inside a folder for as long as it lives.
class SmallDisk {
public:
    explicit SmallDisk(std::filesystem::path at);
    ~SmallDisk();
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }

    // Writes junk until the disk refuses more.
    void Fill() const;

private:
    std::filesystem::path at_;
    bool mounted_ = false;
};

bool Installed(const char* program);

// Neither a crash nor a report of the sanitizers, whatever the exit code.
void ExpectNoCrash(const GameResult& run);

}  // namespace fault_test
