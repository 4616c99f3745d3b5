// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// When the settings file cannot be used or the disk is full: the game plays on, says so
// once, and the old high score is never lost or torn.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "FaultFixture.h"
#include "support/Files.h"
#include "support/OrdinaryUser.h"

namespace fs = std::filesystem;
using namespace fault_test;

namespace {

// The settings file where the game can read or write it only in part. Each runs a short
// game with an old high score of 900 in place.
struct SettingsFault {
    const char* name;
    void (*prepare)(const FaultDir& dir);
    bool asOrdinaryUser;  // root reads and writes past permissions
    long long highScoreRead;
    int messages = 1;  // lines naming the file: none when the file's 900 needs no save
};

// Lets an ordinary user write the trace into the folder.
void OpenToAll(const FaultDir& dir)
{
    fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
}

const std::string kHugeSettings = kOldSettings + std::string(2u << 20, ';') + "\n";

const SettingsFault kSettingsFaults[] = {
    {"a directory",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         fs::create_directory(dir / "Korvald.ini");
     },
     false, 0},
    {"unreadable",
     [](const FaultDir& dir) {
         OpenToAll(dir);
         fs::permissions(dir / "Korvald.ini", fs::perms::none);
     },
     true, 0},
    {"in a read-only folder",
     [](const FaultDir& dir) {
         // The trace goes beside the folder's contents before it closes.
         OpenToAll(dir);
         dir.Write("trace.jsonl", "");
         fs::permissions(dir / "trace.jsonl", fs::perms::all, fs::perm_options::add);
         fs::permissions(dir.Path(),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
     },
     true, 900, 0},
    {"over a mebibyte", [](const FaultDir& dir) { dir.Write("Korvald.ini", kHugeSettings); }, false,
     0},
    {"a FIFO",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         ::mkfifo((dir / "Korvald.ini").c_str(), 0600);
     },
     false, 0},
    {"a link to a device",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         fs::create_symlink("/dev/null", dir / "Korvald.ini");
     },
     false, 0},
};

}  // namespace

TEST(Faults, SettingsFileTheGameCannotUseKeepsTheOldHighScore)
{
    const OrdinaryUser& user = AsOrdinaryUser();
    bool skipped = false;
    for (const SettingsFault& fault : kSettingsFaults) {
        SCOPED_TRACE(fault.name);
        if (fault.asOrdinaryUser && !user.unavailable.empty()) {
            skipped = true;
            continue;
        }
        FaultDir dir;
        fault.prepare(dir);
        const bool isFile = fs::is_regular_file(fs::symlink_status(dir / "Korvald.ini"));
        const fs::file_type typeBefore = fs::symlink_status(dir / "Korvald.ini").type();
        const std::string before = isFile ? ReadFile(dir / "Korvald.ini") : "";
        dir.Write("script.txt", kShortGame);

        const std::vector<std::string> args = {"--headless", "--seed",  "5",          "--input",
                                               "script.txt", "--trace", "trace.jsonl"};
        if (fault.asOrdinaryUser) user.LinkArt(dir);
        const GameResult run = fault.asOrdinaryUser ? user.Run(dir, args) : RunRaw(dir, args);
        ExpectNoCrash(run);
        // The close's save failed where it said so: the run failed with it.
        EXPECT_EQ(run.exitCode, fault.messages > 0 ? 1 : 0) << run.output;
        EXPECT_EQ(CountLines(run.output, "Korvald.ini"), fault.messages) << run.output;

        const std::string trace = dir.Read("trace.jsonl");
        ASSERT_FALSE(trace.empty()) << run.output;
        EXPECT_EQ(Json::Parse(trace.substr(0, trace.find('\n')))["HighScore"].Int(),
                  fault.highScoreRead);

        fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
        if (isFile) {
            fs::permissions(dir / "Korvald.ini", fs::perms::owner_read, fs::perm_options::add);
            EXPECT_TRUE(ReadFile(dir / "Korvald.ini") == before) << "the old file is kept whole";
        } else {
            EXPECT_EQ(fs::symlink_status(dir / "Korvald.ini").type(), typeBefore);
        }
    }
    if (skipped) GTEST_SKIP() << "the cases of an ordinary user: " << user.unavailable;
}

TEST(Faults, AFullDiskKeepsTheOldHighScoreWhole)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    FaultDir dir;
    const SmallDisk disk(dir / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";

    fs::create_directory_symlink(kArt, dir / "disk" / "art");
    // The shown score of 0 is a new best over this: the close must save.
    const std::string old = "[Settings]\nHi=-5\n";
    dir.Write("disk/Korvald.ini", old);
    dir.Write("script.txt", kShortGame);
    disk.Fill();

    const GameResult run =
        RunRaw(dir, {"--headless", "--input", "../script.txt", "--trace", "../trace.jsonl"},
               {"env", "-C", "disk"});
    ExpectNoCrash(run);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(CountLines(run.output, "Korvald.ini"), 1) << run.output;
    EXPECT_EQ(dir.Read("disk/Korvald.ini"), old);
    EXPECT_EQ(CountLines(dir.Read("trace.jsonl"), "\"frame\""), 121);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "disk")) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Korvald.ini", "art", "filler"}))
        << "no half-written file left behind";
}

// Settings files the game reads as no high score (0) but saves into: a file at the size
// limit takes the save, a value the rules cannot read stays in the file as a comment,
// and a UTF-16 file is left as it was, with one line saying why.
TEST(Faults, ASaveNeverDestroysAValueTheGameCouldNotRead)
{
    const std::string atLimit = "; " + std::string((1u << 20) - 3, '-') + "\n";  // 1 MiB
    const std::string utf16 = {"\xFF\xFE[\0S\0e\0t\0t\0i\0n\0g\0s\0]\0\n\0H\0i\0=\0005\0\n\0", 30};
    const struct {
        const char* name;
        std::string before;
        std::string keptLines;  // what stays ahead of our new line; the file unchanged if empty
    } cases[] = {
        {"exactly a mebibyte", atLimit, atLimit + "[Settings]\n"},
        {"a note after the value", "[Settings]\nHi=50000 ; my best\n",
         "[Settings]\n; Hi=50000 ; my best\n"},
        {"too many digits", "[Settings]\nHi=99999999999\n", "[Settings]\n; Hi=99999999999\n"},
        {"UTF-16", utf16, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultDir dir;
        dir.Write("Korvald.ini", c.before);
        dir.Write("script.txt", kShortGame);
        const GameResult run = RunRaw(
            dir, {"--headless", "--seed", "5", "--input", "script.txt", "--trace", "trace.jsonl"});
        ExpectNoCrash(run);
        const std::string trace = dir.Read("trace.jsonl");
        ASSERT_FALSE(trace.empty()) << run.output;
        EXPECT_EQ(Json::Parse(trace.substr(0, trace.find('\n')))["HighScore"].Int(), 0)
            << "the game reads no high score";
        const std::string after = dir.Read("Korvald.ini");
        if (c.keptLines.empty()) {
            EXPECT_TRUE(after == c.before) << "left as it was";
            EXPECT_EQ(CountLines(run.output, "Korvald.ini"), 1) << run.output;
            EXPECT_EQ(run.exitCode, 1) << run.output;
        } else {
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(CountLines(run.output, "Korvald.ini"), 0) << run.output;
            const std::string last = trace.substr(trace.rfind('\n', trace.size() - 2) + 1);
            const long long best = Json::Parse(last)["HighScore"].Int();
            EXPECT_TRUE(after == c.keptLines + "Hi=" + std::to_string(best) + "\n")
                << after.substr(0, 200);
        }
    }
}

// Saves killed before they finished leave temporaries beside the files they were saving:
// the next game removes ours (the high score's, the player's settings', screenshots', the
// player key's first save)
// and never anything else.
TEST(Faults, TemporariesOfKilledSavesGoAtTheNextStartAndNothingElse)
{
    FaultDir dir;
    const std::vector<std::string> ours = {"Korvald.ini.tmp-a1B2c3", "KorvaldPrefs.ini.tmp-Zz09aB",
                                           "korvald-20240307-090503-2.png.tmp-q1W2e3",
                                           "KorvaldPlayer.key.tmp-x9Y8z7"};
    const std::vector<std::string> others = {"KorvaldPrefs.ini.tmp-a1B2c", "notes.txt.tmp-a1B2c3",
                                             "korvald-20240307-090503.png",
                                             "korvald-notes.png.tmp-a1B2c3"};
    for (const auto& name : ours) dir.Write(name, "half a save");
    for (const auto& name : others) dir.Write(name, "someone's");
    dir.Write("script.txt", kShortGame);
    const GameResult run = RunRaw(dir, {"--headless", "--input", "script.txt"});
    ExpectNoCrash(run);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    for (const auto& name : ours) EXPECT_FALSE(fs::exists(dir / name)) << name;
    for (const auto& name : others) EXPECT_EQ(dir.Read(name), "someone's") << name;
}

// However the run ends, a save of the best that failed at its end fails the run: at its
// frame limit, at a close and with ESCAPE on the title (a stop signal's end is in
// StopSignalTest). A folder in the file's place fails every save, and the game's first
// best (0 over none read) must be saved.
TEST(Faults, ARunWhoseLastSaveFailedExitsWithOneHoweverItEnds)
{
    const struct {
        const char* name;
        std::string script;
        std::vector<std::string> args;
    } ends[] = {
        {"the frame limit", Tap(2) + Tap(10), {"--frames", "130"}},
        {"a close", kShortGame, {}},
        {"ESCAPE on the title", KeyLine(5, "escape", true), {}},
    };
    for (const auto& end : ends) {
        SCOPED_TRACE(end.name);
        FaultDir dir;
        fs::remove(dir / "Korvald.ini");
        fs::create_directory(dir / "Korvald.ini");
        dir.Write("script.txt", end.script);
        std::vector<std::string> args = {"--headless", "--input", "script.txt"};
        args.insert(args.end(), end.args.begin(), end.args.end());
        const GameResult failed = RunRaw(dir, args);
        ExpectNoCrash(failed);
        EXPECT_EQ(failed.exitCode, 1) << failed.output;
        EXPECT_EQ(CountLines(failed.output, "korvald: "), 1) << failed.output;
        EXPECT_EQ(CountLines(failed.output, "Korvald.ini"), 1) << failed.output;

        // The same end with a file that takes the save succeeds.
        fs::remove(dir / "Korvald.ini");
        const GameResult saved = RunRaw(dir, args);
        EXPECT_EQ(saved.exitCode, 0) << saved.output;
        EXPECT_TRUE(dir.Read("Korvald.ini").starts_with("[Settings]\nHi=")) << "saved";
    }
}
