// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Scratch folders left by killed workers are removed; nothing else is touched.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "scores/WorkerPool.h"
#include "support/GameRun.h"

namespace {

namespace fs = std::filesystem;

// A pid that was running a moment ago and is gone now.
pid_t DeadPid()
{
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

TEST(WorkerScratch, OnlyFoldersOfWorkersThatAreGoneAreRemoved)
{
    GameDir tmp(false);
    const fs::path art = tmp / "art";  // what a scratch folder links to: it stays
    fs::create_directories(art);
    std::ofstream(art / "keep.png") << "art";
    const std::string dead = std::to_string(DeadPid());
    const std::string alive = std::to_string(getpid());

    struct Case {
        std::string name;
        bool folder;
        bool removed;
    };
    const Case cases[] = {
        {"korvald-verify-" + dead + "-a1B2c3", true, true},
        {"korvald-verify-" + alive + "-a1B2c3", true, false},  // its worker still runs
        {"korvald-verify-" + dead + "-a1B2c", true, false},    // not mkdtemp's six
        {"korvald-verify-" + dead + "x-a1B2c3", true, false},
        {"korvald-verify-a1B2c3", true, false},  // a name without a pid
        {"korvald-verify--a1B2c3", true, false},
        {"korvald-verify-" + dead + "-zzzzzz", false, false},  // a file, not a folder
        {"other-" + dead + "-a1B2c3", true, false},
    };
    for (const Case& c : cases) {
        const fs::path path = tmp / c.name;
        if (c.folder) {
            fs::create_directory(path);
            fs::create_directory_symlink(art, path / "art");
            std::ofstream(path / "Korvald.ini") << "[x]";
        } else {
            std::ofstream(path) << "a file";
        }
    }
    // A link to a folder, named like a dead worker's: a link is never followed nor removed.
    const fs::path link = tmp / ("korvald-verify-" + dead + "-L1nk00");
    fs::create_directory_symlink(art, link);

    scores::RemoveScratchOfDeadWorkers(tmp.Path());

    for (const Case& c : cases) EXPECT_EQ(fs::exists(tmp / c.name), !c.removed) << c.name;
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::exists(art / "keep.png"));
    scores::RemoveScratchOfDeadWorkers(tmp / "no-such-folder");  // nothing to do, no throw
}

}  // namespace
