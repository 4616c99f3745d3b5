// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Start-up failures and bad command lines: one clear line each, the right exit code.
#include <gtest/gtest.h>

#include <filesystem>

#include "game/SimulationVersion.h"
#include "support/Files.h"
#include "support/GameRun.h"

// Runs the game in a GameDir of its own for each case and judges the run by its exit code, its
// printed lines and the frames it recorded. Art that is missing or unreadable ends the run with 1
// before any frame, a refused command line or script ends it with 2, and a missing sound does not
// stop it. The art tests start from a folder without art and link in the build's files, so that
// single files can be broken or left out. The tests share no state and can run in any order.
TEST(Startup, WithoutArtOneLineNamesTheFolderAndTheGameNeverStarts)
{
    GameDir dir(false);
    const GameResult run = RunGame(dir, "", {"--frames", "5"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(CountLines(run.output, ""), 1) << run.output;
    EXPECT_NE(run.output.find("./art"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("build"), std::string::npos) << "how to get it\n" << run.output;
    EXPECT_TRUE(run.frames.empty()) << "no frame runs";
}

TEST(Startup, EveryFileThatFailsIsListedWithTheReadersReason)
{
    GameDir dir(false);
    std::filesystem::create_directory(dir / "art");
    // Links instead of copies: a file can be taken away or replaced here while the build's own art
    // stays as it is.
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVALD_BUILD_DIR) + "/art")) {
        std::filesystem::create_symlink(entry.path(), dir / "art" / entry.path().filename());
    }
    // The link has to go before the write. remove() deletes the link itself, while a write that
    // followed it could land in the build's own bitmap.
    std::filesystem::remove(dir / "art/korvald_gun.bmp");
    dir.Write("art/korvald_gun.bmp", "a text, not a picture at all");
    std::filesystem::remove(dir / "art/QXBanner.bmp");
    std::filesystem::create_directory(dir / "art/QXBanner.bmp");
    std::filesystem::remove(dir / "art/smallfont.fntinfo");

    const GameResult run = RunGame(dir, "", {"--frames", "5"});
    EXPECT_EQ(run.exitCode, 1);
    // Three broken files, three lines: loading must go on past the first failure. With the checks
    // below, each file is named once with its own reason.
    EXPECT_EQ(CountLines(run.output, "korvald: "), 3) << run.output;
    EXPECT_EQ(CountLines(run.output, "korvald_gun.bmp: not a bitmap (no 'BM' signature)"), 1)
        << run.output;
    EXPECT_EQ(CountLines(run.output, "QXBanner.bmp: not a regular file (a directory)"), 1)
        << run.output;
    EXPECT_EQ(CountLines(run.output, "smallfont.fntinfo: no such file"), 1) << run.output;
    EXPECT_TRUE(run.frames.empty()) << "no frame runs";
}

TEST(Startup, AMissingSoundIsSilentAndTheGameRuns)
{
    GameDir dir(false);
    std::filesystem::create_directory(dir / "art");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVALD_BUILD_DIR) + "/art")) {
        const std::string name = entry.path().filename().string();
        // Everything but these two is linked, so a failed start can only come from their absence.
        if (name == "korvald_boom.wav" || name == "korvald_game.mod") continue;
        std::filesystem::create_symlink(entry.path(), dir / "art" / name);
    }
    const GameResult run =
        RunGame(dir, "2 space down\n3 space up\n", {"--frames", "20", "--seed", "4"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // Read well after the key press of frame 2, so the game has to have run on without the two
    // files, not merely started.
    EXPECT_EQ(run.Frame(20)["GameState"].Int(), 10);
}

TEST(Startup, BadCommandLinesAreRefusedWithOneLine)
{
    // Where a case also holds --headless, the fault is in the other argument. 4294967296 is 2^32,
    // one more than an unsigned 32-bit number can hold.
    const std::vector<std::vector<std::string>> cases = {
        {"--bogus"},
        {"--frames"},
        {"--frames", "ten"},
        {"--frames", "-3"},
        {"--seed", "-1"},
        {"--seed", "4294967296"},
        {"--shot", "12"},
        {"--shot", "0:a.png"},
        {"--window", "--headless"},
        {"--audio-out", "a.wav"},
        {"--headless", "--input", "missing.txt"},
        {"--headless", "--mute=yes"},
        {"--headless", "--no-music=1"},
        {"--fullscreen", "--headless"},
        {"--window", "--fullscreen"},
    };
    for (const auto& args : cases) {
        GameDir dir;
        const GameResult run = RunRaw(dir, args);
        EXPECT_EQ(run.exitCode, 2) << args[0] << "\n" << run.output;
        EXPECT_EQ(CountLines(run.output, ""), 1) << args[0] << "\n" << run.output;
        // rfind from position 0 can only match at the very start, so this asks whether the output
        // begins with the prefix.
        EXPECT_EQ(run.output.rfind("korvald: ", 0), 0u) << run.output;
    }
}

TEST(Startup, MalformedScriptsNameTheFileAndLine)
{
    // A line of a hundred thousand words is refused as it is split, not after.
    std::string manyWords = "3 space down";
    for (int i = 0; i < 100000; ++i) manyWords += " up";
    manyWords += "\n";
    const struct {
        std::string script;
        std::string where;
    } cases[] = {
        {"1 space down\n" + manyWords, "script.txt:2: expected 'FRAME KEY down|up'"},
        {"10 space down\n5 space up\n", "script.txt:2:"},
        {"# fine\n\n3 jump down\n", "script.txt:3:"},
        {"1 space sideways\n", "script.txt:1:"},
        {"seed twelve\n", "script.txt:1:"},
        {"0 space down\n", "script.txt:1:"},
        {"x\n", "script.txt:1:"},
        {"4 close now\n", "script.txt:1:"},
        {"seed 1\nseed 2\n", "script.txt:2:"},
        {"version a\nversion a\n", "script.txt:2: a second 'version'"},
        {"version\n", "script.txt:1:"},
        // Another build's keys: refused before the first frame, with both versions.
        {"seed 1\nversion s0-00000000\n3 space down\n",
         std::string("script.txt: recorded for version s0-00000000 of the game, which this build "
                     "(version ") +
             kSimulationVersion + ")"},
    };
    for (const auto& c : cases) {
        GameDir dir;
        const GameResult run = RunGame(dir, c.script);
        EXPECT_EQ(run.exitCode, 2) << c.script;
        EXPECT_NE(run.output.find(c.where), std::string::npos) << c.script << "\n" << run.output;
        EXPECT_EQ(CountLines(run.output, ""), 1) << run.output;
    }
}

TEST(Startup, HelpAndVersion)
{
    GameDir dir;
    const GameResult help = RunRaw(dir, {"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* option :
         {"--window", "--headless", "--frames", "--seed", "--input", "--record", "--trace",
          "--shot", "--audio-out", "--mute", "--autoplay", "--no-music", "--no-sfx", "--fullscreen",
          "SPACE", "ESCAPE", "F11", "F12", "KorvaldPrefs.ini"}) {
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
    }
    const GameResult version = RunRaw(dir, {"--version"});
    EXPECT_EQ(version.exitCode, 0);
    // Only the fixed start is compared, so a new version number does not break the test.
    EXPECT_EQ(version.output.rfind("korvald ", 0), 0u);
    // It ends with the licence, in the usual words.
    const std::string licence =
        "Licence: MIT <https://opensource.org/license/mit>\n"
        "This is free software: you are free to change and "
        "redistribute it.\n"
        "There is NO WARRANTY, to the extent permitted by law.\n";
    // An ASSERT, because the sizes are unsigned: with a shorter output the subtraction below would
    // wrap round and substr would throw.
    ASSERT_GE(version.output.size(), licence.size());
    EXPECT_EQ(version.output.substr(version.output.size() - licence.size()), licence)
        << version.output;
}
