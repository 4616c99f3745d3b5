// Start-up failures and bad command lines: one clear line each, the right exit code.
#include <gtest/gtest.h>

#include <sstream>

#include "support/GameRun.h"

namespace {

int CountLines(const std::string& text, const std::string& needle)
{
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) n += line.find(needle) != std::string::npos;
    return n;
}

}  // namespace

TEST(Startup, WithoutArtEveryPictureAndFontIsReportedAndTheGameNeverStarts)
{
    GameDir dir(false);
    const GameResult run = RunGame(dir, "", {"--frames", "5"});
    EXPECT_NE(run.exitCode, 0);
    for (const char* file : {"korvald.bmp", "korvald_gun.bmp", "korvald_enemy.bmp",
                             "korvald_explo.bmp", "korvald_energy.bmp", "korvald_rightside.bmp",
                             "QXBanner.bmp", "smallfont.bmp", "korvald_Font2.bmp"}) {
        EXPECT_EQ(CountLines(run.output, std::string("/") + file), 1) << file << "\n" << run.output;
    }
    EXPECT_EQ(CountLines(run.output, "korvald: "), 9) << run.output;
    EXPECT_TRUE(run.frames.empty()) << "no frame runs";
}

TEST(Startup, AMissingSoundIsSilentAndTheGameRuns)
{
    GameDir dir(false);
    std::filesystem::create_directory(dir / "art");
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(KORVALD_BUILD_DIR) + "/art")) {
        const std::string name = entry.path().filename().string();
        if (name == "korvald_boom.wav" || name == "korvald_game.mod") continue;
        std::filesystem::create_symlink(entry.path(), dir / "art" / name);
    }
    const GameResult run =
        RunGame(dir, "2 space down\n3 space up\n", {"--frames", "20", "--seed", "4"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.Frame(20)["GameState"].Int(), 10);
}

TEST(Startup, BadCommandLinesAreRefusedWithOneLine)
{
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
        EXPECT_EQ(run.output.rfind("korvald: ", 0), 0u) << run.output;
    }
}

TEST(Startup, MalformedScriptsNameTheFileAndLine)
{
    const struct {
        const char* script;
        const char* where;
    } cases[] = {
        {"10 space down\n5 space up\n", "script.txt:2:"},
        {"# fine\n\n3 jump down\n", "script.txt:3:"},
        {"1 space sideways\n", "script.txt:1:"},
        {"seed twelve\n", "script.txt:1:"},
        {"0 space down\n", "script.txt:1:"},
        {"x\n", "script.txt:1:"},
        {"4 close now\n", "script.txt:1:"},
        {"seed 1\nseed 2\n", "script.txt:2:"},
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
    EXPECT_EQ(version.output.rfind("korvald ", 0), 0u);
}
