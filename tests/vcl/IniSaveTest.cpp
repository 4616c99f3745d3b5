// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Saving the high score: the larger value wins between games, a link stays a link, the
// file never grows past what can be read back, and a save killed at any moment leaves
// the old file or the new one, whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "cdx/TestSupport.h"
#include "vcl/IniFile.h"
#include "vcl/IniText.h"

namespace {

namespace fs = std::filesystem;
using cdxtest::WriteFile;

// Tests saving at two levels. The IniText tests hand strings to the ini functions and compare the
// error, the changed flag and the new text; the IniFileTest ones save through TIniFile and then
// look at bytes, links and folder contents. FolderListing() sorts the names, so comparing them
// with a fixed list does not depend on directory order and exposes any temporary file left behind.
// Competing and broken saves are real ones: a thread held up by a lock, four forked processes
// saving at once, and a child killed while it saves.
std::vector<std::string> FolderListing(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(IniText, TheLargerHighScoreWins)
{
    // Against a stored 500, both 300 and 500 leave the text alone with `changed` false, and 700
    // replaces it. A missing or unreadable value counts as no score at all, so even 0 is written
    // into an empty text. An empty value is simply filled in, as it holds nothing worth keeping,
    // while junk moves into a comment.
    const struct {
        const char* before;
        int ours;
        bool changed;
        const char* after;
    } cases[] = {
        {"[Settings]\nHi=500\n", 300, false, "[Settings]\nHi=500\n"},
        {"[Settings]\nHi=500\n", 500, false, "[Settings]\nHi=500\n"},
        {"[Settings]\nHi=500\n", 700, true, "[Settings]\nHi=700\n"},
        {"[Settings]\nHi=junk\n", 1, true, "[Settings]\n; Hi=junk\nHi=1\n"},
        {"[Settings]\nHi=\n", 1, true, "[Settings]\nHi=1\n"},
        {"[Video]\nGamma=2\n", 10, true, "[Video]\nGamma=2\n[Settings]\nHi=10\n"},
        {"", 0, true, "[Settings]\nHi=0\n"},
        {"; mine\r\n[Settings]\r\nHi=-3\r\n[Sound]\r\nVol=4\r\n", 0, true,
         "; mine\r\n[Settings]\r\nHi=0\r\n[Sound]\r\nVol=4\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.before) + " with " + std::to_string(c.ours));
        const ini::Edit edit = ini::WithLargerInteger(c.before, "Settings", "Hi", c.ours);
        EXPECT_EQ(edit.error, "");
        EXPECT_EQ(edit.changed, c.changed);
        EXPECT_EQ(edit.text, c.after);
    }
}

// A value the rules cannot read is never silently replaced: the player may have meant it.
TEST(IniText, AValueThatCannotBeReadIsKeptAsAComment)
{
    // The whole old line is kept behind "; ", its leading spaces included, and the new line below
    // takes over the key's spelling: "  hi = 5e4" becomes ";   hi = 5e4" followed by "hi=10910".
    // When the file has no final line end, the kept line gains one to separate the two, and the
    // new last line still ends without it.
    const struct {
        const char* before;
        const char* after;
    } cases[] = {
        {"[Settings]\nHi=50000 ; my best\n", "[Settings]\n; Hi=50000 ; my best\nHi=10910\n"},
        {"[Settings]\nHi=99999999999\nLo=1\n", "[Settings]\n; Hi=99999999999\nHi=10910\nLo=1\n"},
        {"[Settings]\r\n  hi = 5e4\r\n", "[Settings]\r\n;   hi = 5e4\r\nhi=10910\r\n"},
        {"[Settings]\nHi=fifty", "[Settings]\n; Hi=fifty\nHi=10910"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        EXPECT_EQ(ini::ReadInteger(c.before, "Settings", "Hi"), std::nullopt) << "read as nothing";
        const ini::Edit edit = ini::WithLargerInteger(c.before, "Settings", "Hi", 10910);
        EXPECT_EQ(edit.error, "");
        EXPECT_EQ(edit.text, c.after);
        EXPECT_EQ(ini::ReadInteger(edit.text, "Settings", "Hi"), 10910);
        // The next save finds our line, and the kept one stays as it is.
        std::string next = c.after;
        // The sign is part of the six characters searched and replaced, and none of the kept
        // comments contains "=10910", so only the new line changes.
        next.replace(next.find("=10910"), 6, "=110000");
        EXPECT_EQ(ini::WithInteger(edit.text, "Settings", "Hi", 110000).text, next);
    }
}

TEST(IniText, ATextThatIsNotEightBitIsNeverEdited)
{
    // The length is given because the text contains zero bytes; without it the string would end
    // after the first three characters. The second text below is plain except for one zero byte,
    // and that alone is enough for a refusal.
    const std::string utf16 = {"\xFF\xFE[\0S\0]\0\n\0", 10};
    for (const std::string& before : {utf16, std::string("[Settings]\nHi=5\0\n", 16)}) {
        const ini::Edit edit = ini::WithLargerInteger(before, "Settings", "Hi", 10910);
        EXPECT_NE(edit.error.find("UTF-16"), std::string::npos) << edit.error;
        EXPECT_FALSE(edit.changed);
    }
}

TEST(IniText, NeverWritesWhatCannotBeReadBack)
{
    // The key goes after the section's last line, which gets its line end: 10 bytes in
    // all. Room for them, and one byte short of it.
    const std::string head = "[Settings]\n";
    for (const size_t room : {size_t{10}, size_t{9}}) {
        SCOPED_TRACE(room);
        // Head, filler and room add up to kMaxReadBytes. The save adds a line end for the filler
        // line, the eight characters of Hi=12345 and a line end of its own, 1 + 8 + 1 = 10, so it
        // fits with a room of 10 and not with 9.
        const std::string before = head + std::string(ini::kMaxReadBytes - head.size() - room, ';');
        const ini::Edit edit = ini::WithInteger(before, "Settings", "Hi", 12345);
        if (room == 10) {
            ASSERT_EQ(edit.error, "") << "exactly at the limit";
            EXPECT_EQ(edit.text.size(), ini::kMaxReadBytes);
            EXPECT_EQ(ini::ReadInteger(edit.text, "Settings", "Hi"), 12345);
        } else {
            EXPECT_NE(edit.error, "");
            EXPECT_FALSE(edit.changed);
        }
    }
}

// Any file up to the limit takes every save of ours, in the forms that make a save grow
// most: no section of ours, no line end at the end, CRLF, and old values we cannot read.
TEST(IniText, AFileAtTheLimitAlwaysTakesOurSave)
{
    // INT32_MIN prints as eleven characters, the longest an int can be, so every entry adds as
    // much as it ever could.
    const std::vector<ini::Entry> player = {
        {"FullScreen", INT32_MIN}, {"WindowWidth", INT32_MIN},   {"WindowHeight", INT32_MIN},
        {"Scaling", INT32_MIN},    {"Music", INT32_MIN},         {"MusicVolume", INT32_MIN},
        {"Effects", INT32_MIN},    {"EffectsVolume", INT32_MIN},
    };
    // Puts semicolons between text and tail until the whole is exactly kMaxBytes long. The two
    // together must not be longer than that, or the unsigned subtraction wraps around.
    auto padded = [](std::string text, const std::string& tail) {
        text += std::string(ini::kMaxBytes - text.size() - tail.size(), ';');
        return text + tail;
    };
    std::string unreadable = "\r\n[Player]\r\n";
    // A save keeps each of these lines as a comment and adds a new line for its key, so the text
    // grows by every setting in full and by the comment marks too.
    for (const auto& entry : player) unreadable += entry.key + "=x\r\n";
    const struct {
        const char* name;
        std::string text;
        const char* section;
        std::vector<ini::Entry> entries;
    } cases[] = {
        {"the high score, no section", padded("", ""), "Settings", {{"Hi", INT32_MIN}}},
        {"the high score over 900",
         padded("[Settings]\nHi=900\n", ""),
         "Settings",
         {{"Hi", 10910}}},
        {"the high score over a note",
         padded("[Settings]\r\nHi=x\r\n", "\r\n"),
         "Settings",
         {{"Hi", INT32_MIN}}},
        {"every setting, no section", padded("\r\n", ""), "Player", player},
        {"every setting over unreadable ones", padded("\r\n", unreadable), "Player", player},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.text.size(), ini::kMaxBytes);
        ASSERT_TRUE(ini::ReadInteger(c.text, "Nothing", "Here") == std::nullopt);
        const ini::Edit edit = ini::WithIntegers(c.text, c.section, c.entries);
        ASSERT_EQ(edit.error, "");
        for (const auto& entry : c.entries) {
            EXPECT_EQ(ini::ReadInteger(edit.text, c.section, entry.key), entry.value) << entry.key;
        }
        // And again over what that save wrote.
        const ini::Edit again = ini::WithIntegers(edit.text, c.section, c.entries);
        EXPECT_EQ(again.error, "");
        // Every stored value now equals the one to save. If this counted as a change, repeated
        // saves could push a file over the limit bit by bit.
        EXPECT_FALSE(again.changed);
    }
}

TEST(IniFileTest, AFileAtTheLimitTakesANewBestAndTheOldValuesStay)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    const std::string head = "[Settings]\nLo=1\nHi=900\n";
    // One semicolon fewer makes room for the closing line end, so the file is exactly kMaxBytes
    // long.
    const std::string old = head + std::string(ini::kMaxBytes - head.size() - 1, ';') + "\n";
    ASSERT_EQ(old.size(), ini::kMaxBytes);
    WriteFile(path, old);
    EXPECT_EQ(TIniFile(path).WriteLargerInteger("Settings", "Hi", 10910), "");
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Hi", 0), 10910);
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Lo", 0), 1);
    // The number grows from three digits to five, 900 to 10910, and nothing else changes.
    EXPECT_EQ(ReadFile(path).size(), old.size() + 2);
}

TEST(IniFileTest, ANearLimitFileIsNeverWrittenPastIt)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    // 16 bytes of head, kMaxReadBytes - 20 of filler and one line end leave 3 bytes free, too few
    // for the 10 bytes of "Hi=123456" and its line end.
    const std::string old = "[Settings]\nLo=1\n" + std::string(ini::kMaxReadBytes - 20, ';') + "\n";
    ASSERT_LT(old.size(), ini::kMaxReadBytes);
    WriteFile(path, old);
    const std::string error = TIniFile(path).WriteLargerInteger("Settings", "Hi", 123456);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(ReadFile(path), old) << "kept as it was, and still readable";
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Lo", 0), 1);
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{"Korvald.ini"});
}

TEST(IniFileTest, ALinkStaysALinkAndItsTargetIsWritten)
{
    cdxtest::TempDir dir;
    fs::create_directories(dir.Path() / "game");
    fs::create_directories(dir.Path() / "keep/deeper");
    WriteFile(dir.File("keep/deeper/scores.ini"), std::string("[Other]\nA=1\n[Settings]\nHi=5\n"));
    // A relative link to a relative link to the file.
    fs::create_symlink("deeper/scores.ini", dir.Path() / "keep/middle.ini");
    // A relative target counts from the folder of the link that holds it: this one starts at game,
    // the other at keep. Following both from game would look for game/deeper, which does not
    // exist.
    fs::create_symlink("../keep/middle.ini", dir.Path() / "game/Korvald.ini");
    const std::string path = dir.File("game/Korvald.ini");

    ASSERT_EQ(TIniFile(path).WriteLargerInteger("Settings", "Hi", 90), "");
    EXPECT_TRUE(fs::is_symlink(path));
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "keep/middle.ini"));
    EXPECT_EQ(ReadFile(dir.File("keep/deeper/scores.ini")), "[Other]\nA=1\n[Settings]\nHi=90\n");
    EXPECT_EQ(TIniFile(path).ReadInteger("Settings", "Hi", 0), 90);
    EXPECT_EQ(FolderListing(dir.Path() / "keep/deeper"), std::vector<std::string>{"scores.ini"});

    // A dangling link: the file is made where the link points.
    fs::create_symlink("keep/new.ini", dir.Path() / "dangling.ini");
    ASSERT_EQ(TIniFile(dir.File("dangling.ini")).WriteLargerInteger("Settings", "Hi", 3), "");
    EXPECT_TRUE(fs::is_symlink(dir.Path() / "dangling.ini"));
    EXPECT_EQ(ReadFile(dir.File("keep/new.ini")), "[Settings]\nHi=3\n");
}

// True once the thread `tid` (0: not yet known) sleeps, as the kernel reports it: the only
// sleep on a save's way is the wait between two tries of a lock held elsewhere. False
// after ten seconds.
bool WaitsOnTheLock(const std::atomic<pid_t>& tid)
{
    // The steady clock keeps the ten seconds right even if the system time is set meanwhile.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (tid != 0) {
            // This file starts with the number of the system call the thread is blocked in. For a
            // thread that is running it holds a word instead, so reading a number fails and the
            // loop tries again.
            std::ifstream call("/proc/self/task/" + std::to_string(tid) + "/syscall");
            long number = -1;
            // Both calls count, as a sleep may reach the kernel through either.
            if (call >> number && (number == SYS_clock_nanosleep || number == SYS_nanosleep)) {
                return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

TEST(IniFileTest, ASaveWaitsForTheLockAndKeepsWhatTheOtherGameSaved)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    WriteFile(path, std::string("[Settings]\nHi=100\n"));
    const int held = ::open(path.c_str(), O_RDWR);
    // A flock belongs to the open file and not to the process, so it also holds off the save
    // below, which opens the same path again in this very process.
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    // Not empty at first, so a thread that never got as far as saving cannot look like a success.
    std::string error = "not run";
    // Written by the saving thread while this one polls it, hence atomic.
    std::atomic<pid_t> saver = 0;
    std::thread ours([&] {
        saver = ::gettid();
        error = TIniFile(path).WriteLargerInteger("Settings", "Hi", 300);
    });
    ASSERT_TRUE(WaitsOnTheLock(saver)) << "the save never reached the lock";
    EXPECT_EQ(ReadFile(path), "[Settings]\nHi=100\n") << "nothing written while the lock is held";
    // The other game saves a better score in place, then lets go.
    const std::string theirs = "[Settings]\nHi=500\n";
    // Both texts have the same length, so writing over the old one leaves no tail of it behind.
    ASSERT_EQ(::pwrite(held, theirs.data(), theirs.size(), 0), ssize_t(theirs.size()));
    ::flock(held, LOCK_UN);
    ::close(held);
    ours.join();
    EXPECT_EQ(error, "");
    // The save has to compare with what the file holds once it has the lock. A choice made from
    // the earlier 100 would put 300 over the better 500.
    EXPECT_EQ(ReadFile(path), theirs);
}

TEST(IniFileTest, OverlappingGamesKeepTheBest)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    WriteFile(path, std::string("[Mine]\nKeep=yes\n"));
    // Each of four games saves its rising scores over and over at the same time.
    std::vector<pid_t> games;
    for (int game = 0; game < 4; ++game) {
        const pid_t child = ::fork();
        if (child == 0) {
            bool ok = true;
            for (int score = 0; score <= 200; ++score) {
                // Multiplying by 4 and adding the game's number gives every save a score of its
                // own; the highest is 200 * 4 + 3 = 803, from the last game.
                ok &= TIniFile(path).WriteLargerInteger("Settings", "Hi", score * 4 + game) == "";
            }
            ::_exit(ok ? 0 : 1);
        }
        games.push_back(child);
    }
    for (const pid_t game : games) {
        int status = 0;
        ::waitpid(game, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    // A save that overwrote a better score with its own could leave a smaller number here, and two
    // saves mixed together would leave other bytes.
    EXPECT_EQ(ReadFile(path), "[Mine]\nKeep=yes\n[Settings]\nHi=803\n");
    EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{"Korvald.ini"});
}

TEST(IniFileTest, AKilledSaveNeverLosesOrTearsTheFile)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    const std::string foreign = "; kept\n[Display]\nScale=2\n" + std::string(20000, '#') + "\n";
    WriteFile(path, foreign + "[Settings]\nHi=0\n");
    // The whole file: the foreign part as it was, then a score (a regex over 20000
    // characters recurses too deep for a sanitizer's stack).
    const std::string head = foreign + "[Settings]\nHi=";
    // A fixed seed repeats the same delays in every run, though where a kill lands still depends
    // on the scheduler.
    std::mt19937 random(7);
    int best = 0;
    for (int round = 0; round < 40; ++round) {
        SCOPED_TRACE(round);
        const pid_t child = ::fork();
        if (child == 0) {
            // Only the kill ends this loop. Starting one above the stored score means each save
            // has something to write, so the child is nearly always busy saving.
            for (int score = best + 1;; ++score) {
                (void)TIniFile(path).WriteLargerInteger("Settings", "Hi", score);
            }
        }
        // Between 0 and 19999 microseconds, so the kill may come before the first save is done or
        // in the middle of a later one.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);

        const std::string text = ReadFile(path);
        // Asks for at least one character between the head and the final line end, which the
        // substr() and stoi() below rely on.
        ASSERT_TRUE(text.size() > head.size() + 1 && text.starts_with(head) && text.back() == '\n')
            << text.substr(0, 200);
        const std::string digits = text.substr(head.size(), text.size() - head.size() - 1);
        ASSERT_EQ(digits.find_first_not_of("0123456789"), std::string::npos) << digits;
        const int saved = std::stoi(digits);
        // Equal is fine: the child may have died before its first save took effect.
        EXPECT_GE(saved, best) << "never goes back";
        best = saved;
        // What the killed save left behind goes at the next start.
        TIniFile(path).RemoveStaleTemporaries();
        EXPECT_EQ(FolderListing(dir.Path()), std::vector<std::string>{"Korvald.ini"});
    }
}

TEST(IniFileTest, StaleTemporariesOfOursGoAndNothingElse)
{
    cdxtest::TempDir dir;
    const std::string path = dir.File("Korvald.ini");
    WriteFile(path, std::string("[Settings]\nHi=1\n"));
    // Ours are the names with exactly six characters after "Korvald.ini.tmp-". So a1B2c3 and
    // zzzzzz go, while the empty ending, the seven digits, the other file's temporary and the
    // backup stay.
    for (const char* name :
         {"Korvald.ini.tmp-a1B2c3", "Korvald.ini.tmp-zzzzzz", "Korvald.ini.tmp-",
          "Korvald.ini.tmp-1234567", "Other.ini.tmp-a1B2c3", "Korvald.ini.bak"}) {
        WriteFile(dir.File(name), std::string("x"));
    }
    // "folder" has six letters too, so this name fits the pattern and only being a folder saves
    // it.
    fs::create_directory(dir.Path() / "Korvald.ini.tmp-folder");
    TIniFile(path).RemoveStaleTemporaries();
    EXPECT_EQ(FolderListing(dir.Path()),
              (std::vector<std::string>{"Korvald.ini", "Korvald.ini.bak", "Korvald.ini.tmp-",
                                        "Korvald.ini.tmp-1234567", "Korvald.ini.tmp-folder",
                                        "Other.ini.tmp-a1B2c3"}));
    EXPECT_EQ(ReadFile(path), "[Settings]\nHi=1\n");
}

TEST(IniFileTest, WhatIsNotARegularFileIsNeverReplaced)
{
    cdxtest::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo.ini").c_str(), 0600), 0);
    // A write to this device succeeds and keeps nothing, so without a check of the file's kind the
    // score would be lost with no error.
    fs::create_symlink("/dev/null", dir.Path() / "device.ini");
    for (const char* name : {"fifo.ini", "device.ini"}) {
        SCOPED_TRACE(name);
        const std::string error = TIniFile(dir.File(name)).WriteLargerInteger("Settings", "Hi", 1);
        EXPECT_NE(error.find(dir.File(name)), std::string::npos) << error;
        EXPECT_NE(error.find("not a regular file"), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo.ini")));
    EXPECT_TRUE(fs::is_symlink(dir.File("device.ini")));
    // Replacing a link's target is how a save treats regular files; done here as root, it would
    // put an ordinary file in place of the system's device.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

}  // namespace
