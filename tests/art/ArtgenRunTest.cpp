// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The generator itself: the same bytes on every run, and one-line failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ArtFixtures.h"
#include "game/ArtFiles.h"
#include "support/GameRun.h"

namespace art_test {
namespace {

// Every file artgen writes: the ones the game loads and the icons.
std::vector<std::string> EveryArtFile()
{
    std::vector<std::string> names;
    for (const ArtFile& art : kArtFiles) names.emplace_back(art.file);
    for (const char* icon : kIconFiles) names.emplace_back(icon);
    return names;
}

std::string Quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

// A second run into a new folder (created on the way) writes exactly the bytes the
// build wrote.
TEST(ArtgenRunTest, GeneratesIdenticalBytesEveryRun)
{
    const GameDir temp(false);
    const auto out = temp / "nested" / "art";
    ASSERT_EQ(RunCommand(Quoted(ArtgenBinary()) + " --out " + Quoted(out), temp / "err"), 0)
        << temp.Read("err");
    for (const std::string& name : EveryArtFile()) {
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
