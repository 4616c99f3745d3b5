// The generator itself: the same bytes on every run, and one-line failures.
#include <gtest/gtest.h>

#include <string>

#include "ArtFixtures.h"
#include "support/GameRun.h"

namespace art_test {
namespace {

const char* const kArtFiles[] = {
    "korvald.bmp",          "korvald_gun.bmp",       "korvald_enemy.bmp",     "korvald_explo.bmp",
    "korvald_energy.bmp",   "korvald_rightside.bmp", "QXBanner.bmp",          "smallfont.bmp",
    "smallfont.fntinfo",    "korvald_Font2.bmp",     "korvald_Font2.fntinfo", "korvald_intro.s3m",
    "korvald_game.mod",     "korvald_missile.wav",   "korvald_boom.wav",      "korvald_icon_16.png",
    "korvald_icon_24.png",  "korvald_icon_32.png",   "korvald_icon_48.png",   "korvald_icon_64.png",
    "korvald_icon_128.png", "korvald_icon_256.png"};

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A second run into a new folder (created on the way) writes exactly the bytes the
// build wrote.
TEST(ArtgenRunTest, GeneratesIdenticalBytesEveryRun)
{
    const GameDir temp(false);
    const auto out = temp / "nested" / "art";
    ASSERT_EQ(RunCommand(Quoted(ArtgenBinary()) + " --out " + Quoted(out), temp / "err"), 0)
        << temp.Read("err");
    for (const char* name : kArtFiles) {
        const auto fresh = ReadBytes(out / name);
        EXPECT_FALSE(fresh.empty()) << name;
        EXPECT_TRUE(fresh == ReadBytes(GeneratedArt(name))) << name << " differs between runs";
    }
}

// Failures print one line naming the problem and exit 1.
TEST(ArtgenRunTest, FailuresGiveOneLineAndExitOne)
{
    const GameDir temp(false);
    temp.Write("plain-file", "not a folder");
    const std::string binary = Quoted(ArtgenBinary());
    const std::pair<std::string, std::string> cases[] = {
        {binary + " --bogus", "--bogus"},
        {binary + " --out", "--out"},
        {binary, "nothing to do"},
        {binary + " --out " + Quoted(temp / "plain-file" / "art"), "plain-file"},
    };
    for (const auto& [command, mention] : cases) {
        SCOPED_TRACE(command);
        EXPECT_EQ(RunCommand(command, temp / "err"), 1);
        const std::string error = temp.Read("err");
        EXPECT_NE(error.find(mention), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), error.size() - 1) << "not one line: " << error;
    }
}

}  // namespace
}  // namespace art_test
