// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The high score in ./Korvald.ini: read before the banner, written at every close,
// other sections kept, never left half-written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <sstream>
#include <vector>

#include "support/GameRun.h"
#include "support/OrdinaryUser.h"
#include "support/Scripts.h"

namespace {

// ESCAPE on the title in frame 5: the window closes and the high score is written.
const std::string kQuitFromTitle = KeyLine(5, "escape", true);

// The steps of a save as the calls in an strace log show them: the temporary file
// written and synced, renamed over Korvald.ini, the folder synced. Repeats of a step
// (a write in parts) count once.
std::vector<std::string> SaveSteps(const std::string& log)
{
    const std::regex call(R"(^(?:\d+ +)?(\w+)\((.*)\) += (-?\d+))");
    std::vector<std::string> steps;
    auto step = [&](const std::string& name) {
        if (steps.empty() || steps.back() != name) steps.push_back(name);
    };
    std::string temp = "none", folder = "none";  // the descriptors, as strace writes them
    std::istringstream lines(log);
    std::string line;
    std::smatch m;
    while (std::getline(lines, line)) {
        if (!std::regex_search(line, m, call)) continue;
        const std::string name = m[1], args = m[2], result = m[3];
        const std::string fd = args.substr(0, args.find(','));
        if (name == "openat" && args.find("Korvald.ini.tmp-") != std::string::npos) {
            temp = result;
        } else if (name == "openat" && args.find("O_DIRECTORY") != std::string::npos) {
            folder = result;
        } else if (name == "write" && fd == temp) {
            step("temporary written");
        } else if ((name == "fsync" || name == "fdatasync") && fd == temp) {
            step("temporary synced");
        } else if ((name == "fsync" || name == "fdatasync") && fd == folder) {
            step("folder synced");
        } else if (name == "close" && (fd == temp || fd == folder)) {
            (fd == temp ? temp : folder) = "none";
        } else if (name.starts_with("rename") &&
                   args.find("Korvald.ini.tmp-") != std::string::npos) {
            step("renamed");
        }
    }
    return steps;
}

}  // namespace

TEST(Settings, HighScoreReadingTable)
{
    const struct {
        const char* file;
        long long high;
    } cases[] = {
        {"[Settings]\nHi=250\n", 250},
        {"[Settings]\nHi= 250\n", 250},
        {"[settings]\r\nhi=77\r\n", 77},
        {"[Settings]\nHi=abc\n", 0},
        {"[Settings]\nHi=2147483647\n", 2147483647},
        {"[Settings]\nHi=2147483648\n", 0},
        {"[Settings]\nHi=-5\n", -5},
        {"[Other]\nHi=300\n", 0},
        {"", 0},
    };
    for (const auto& c : cases) {
        GameDir dir;
        dir.Write("Korvald.ini", c.file);
        const GameResult run = RunGame(dir, "", {"--frames", "1"});
        EXPECT_EQ(run.Frame(0)["HighScore"].Int(), c.high) << c.file;
    }
}

TEST(Settings, EscapeOnTheTitleWritesTheHighScoreAndKeepsOtherSections)
{
    GameDir dir;
    dir.Write("Korvald.ini", "; my notes\n[Video]\nGamma=2\n\n[Settings]\nHi= 250\nOther=x\n");
    const GameResult run = RunGame(dir, kQuitFromTitle);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // One more frame runs after the close, as the loop only stops at its next check.
    EXPECT_EQ(run.frames.size(), 7u);
    // The file already holds this high score: it is left exactly as it is.
    EXPECT_EQ(dir.Read("Korvald.ini"),
              "; my notes\n[Video]\nGamma=2\n\n[Settings]\nHi= 250\nOther=x\n");
}

TEST(Settings, FirstCloseCreatesTheFile)
{
    GameDir dir;
    const GameResult run = RunGame(dir, kQuitFromTitle);
    EXPECT_EQ(run.exitCode, 0);
    const std::string text = dir.Read("Korvald.ini");
    EXPECT_NE(text.find("[Settings]"), std::string::npos) << text;
    EXPECT_NE(text.find("Hi=0"), std::string::npos) << text;
}

TEST(Settings, TheSystemsCloseCommandSavesToo)
{
    GameDir dir;
    dir.Write("Korvald.ini", "[Settings]\nHi=-5\n");
    const GameResult run = RunGame(dir, "40 close\n");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.frames.size(), 41u) << "the close comes in frame 40's message step";
    EXPECT_EQ(run.Frame(0)["HighScore"].Int(), -5);
    // The shown score of 0 beats a negative high score in the first frame.
    EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=0\n");
}

TEST(Settings, TheFrameLimitEndsTheRunAsACloseDoesAndSavesTheBest)
{
    // Frame 3000 comes in the middle of a game, before the new best has settled.
    GameDir dir;
    const GameResult run =
        RunRaw(dir, {"--headless", "--autoplay", "--seed", "3", "--frames", "3000"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const size_t at = run.output.find("HighScore ");
    ASSERT_NE(at, std::string::npos) << run.output;
    const long long best = std::stoll(run.output.substr(at + 10));
    EXPECT_GT(best, 0);
    EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=" + std::to_string(best) + "\n");
}

TEST(Settings, AnUnwritableFileStillClosesWithAMessage)
{
    GameDir dir;
    std::filesystem::create_directory(dir / "Korvald.ini");
    const GameResult run = RunGame(dir, kQuitFromTitle);
    EXPECT_EQ(run.exitCode, 1) << "the close's save failed";
    EXPECT_NE(run.output.find("Korvald.ini"), std::string::npos) << run.output;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "Korvald.ini"));
}

TEST(Settings, AReadOnlyFolderStillClosesKeepsTheOldFileAndNamesTheFolder)
{
    GameDir dir;
    // The shown score of 0 is a new best over this: the close must save.
    dir.Write("Korvald.ini", "[Settings]\nHi=-5\n");
    dir.Write("script.txt", kQuitFromTitle);
    std::filesystem::permissions(dir.Path(),
                                 std::filesystem::perms::owner_write |
                                     std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
    std::filesystem::permissions(
        dir.Path(), std::filesystem::perms::others_read | std::filesystem::perms::others_exec,
        std::filesystem::perm_options::add);
    // Root writes anywhere: run the game as an ordinary user to see the refusal.
    const OrdinaryUser& user = AsOrdinaryUser();
    if (!user.unavailable.empty()) GTEST_SKIP() << user.unavailable;
    user.LinkArt(dir);
    const GameResult run = user.Run(dir, {"--headless", "--input", "script.txt"});
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find("cannot write ./Korvald.ini: its folder . does not let"),
              std::string::npos)
        << run.output;
    EXPECT_EQ(std::count(run.output.begin(), run.output.end(), '\n'), 1) << "said once";
    EXPECT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=-5\n");
}

TEST(Settings, ASaveReachesTheDiskBeforeItsNameAndTheFolderAfter)
{
    if (std::system("command -v strace >/dev/null 2>&1") != 0) GTEST_SKIP() << "no strace";
    GameDir dir;
    dir.Write("Korvald.ini", "[Settings]\nHi=-5\n");  // the close saves a new best of 0
    dir.Write("script.txt", kQuitFromTitle);
    const GameResult run =
        RunRaw(dir, {"--headless", "--input", "script.txt"},
               // A traced game's threads cannot be stopped by the leak checker of a sanitizer
               // build: the leak check is left to the other tests.
               {"env", "ASAN_OPTIONS=detect_leaks=0", "strace", "-f", "-o", "strace.log", "-e",
                "trace=openat,write,close,fsync,fdatasync,rename,renameat,renameat2"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(dir.Read("Korvald.ini"), "[Settings]\nHi=0\n");
    EXPECT_EQ(SaveSteps(dir.Read("strace.log")),
              (std::vector<std::string>{"temporary written", "temporary synced", "renamed",
                                        "folder synced"}))
        << dir.Read("strace.log");
}
