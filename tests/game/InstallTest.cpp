// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The desktop install: `cmake --install` into a scratch prefix, then the installed
// launcher started as a new player would start it, with a home folder of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/Files.h"
#include "support/GameRun.h"

namespace fs = std::filesystem;

namespace {

const std::string kAppId = KORVALD_APP_ID;

CommandResult Shell(const std::string& command)
{
    return RunCommand(command, "the command to end");
}

// Width and height from a PNG file's header chunk; 0 x 0 when it is no PNG.
std::pair<uint32_t, uint32_t> PngSize(const fs::path& path)
{
    const std::string bytes = ReadFile(path);
    if (bytes.size() < 24 || bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    auto word = [&](size_t at) {
        uint32_t value = 0;
        for (size_t i = at; i < at + 4; ++i) value = value << 8 | static_cast<uint8_t>(bytes[i]);
        return value;
    };
    return {word(16), word(20)};
}

// Installs the build under `prefix`. Naming the component (every rule has the default
// one) has the manifest written beside the build's own install_manifest.txt, which
// keeps listing what the player installed.
CommandResult InstallTo(const fs::path& prefix)
{
    return Shell("cmake --install " + ShellQuote(KORVALD_BUILD_DIR) +
                 " --component Unspecified --prefix " + ShellQuote(prefix.string()));
}

// A scratch prefix with the build installed into it, a new player's home and a folder
// to start the launcher from.
class Installed : public ::testing::Test {
protected:
    void SetUp() override
    {
        const CommandResult install = InstallTo(Prefix());
        ASSERT_EQ(install.exitCode, 0) << install.output;
        fs::create_directories(Home());
        fs::create_directories(Here());
    }

    fs::path Prefix() const { return scratch_.Path() / "prefix"; }
    fs::path Home() const { return scratch_.Path() / "home"; }
    fs::path Here() const { return here_; }
    fs::path DefaultData() const { return Home() / ".local/share/korvald"; }

    // Starts the installed launcher in Here() as the player: HOME is the new home
    // folder unless named in `unset`, and the variables in `unset` are taken away.
    CommandResult Launch(const std::vector<std::string>& args,
                         const std::vector<std::string>& unset = {"XDG_DATA_HOME"},
                         const std::vector<std::string>& assignments = {}) const
    {
        std::string command = "cd " + ShellQuote(Here().string()) + " && env";
        bool keepHome = true;
        for (const std::string& name : unset) {
            command += " -u " + ShellQuote(name);
            keepHome = keepHome && name != "HOME";
        }
        if (keepHome) command += " HOME=" + ShellQuote(Home().string());
        for (const std::string& word : assignments) command += " " + ShellQuote(word);
        command += " " + ShellQuote(launcher_.string());
        for (const std::string& arg : args) command += " " + ShellQuote(arg);
        return Shell(command);
    }

    GameDir scratch_{false};
    fs::path here_ = scratch_.Path() / "here";
    fs::path launcher_ = Prefix() / "bin/korvald";
};

TEST_F(Installed, EveryPieceLandsWhereTheDesktopLooksForIt)
{
    const fs::path launcher = Prefix() / "bin/korvald";
    ASSERT_TRUE(fs::is_regular_file(launcher));
    EXPECT_NE(fs::status(launcher).permissions() & fs::perms::others_exec, fs::perms::none);
    EXPECT_TRUE(fs::is_regular_file(Prefix() / "libexec/korvald/korvald"));
    for (const char* file : {"korvald.bmp", "QXBanner.bmp", "korvald_Font2.fntinfo",
                             "korvald_intro.s3m", "korvald_boom.wav"}) {
        EXPECT_TRUE(fs::is_regular_file(Prefix() / "share/korvald/art" / file)) << file;
    }

    const std::string script = ReadFile(launcher);
    EXPECT_EQ(script.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_NE(script.find("'" + (Prefix() / "libexec/korvald/korvald").string() + "'"),
              std::string::npos)
        << "the launcher names the prefix it was installed to, not the configured one";

    const fs::path desktop = Prefix() / "share/applications" / (kAppId + ".desktop");
    const std::string entry = ReadFile(desktop);
    EXPECT_EQ(entry.rfind("[Desktop Entry]\n", 0), 0u) << entry;
    for (const std::string& line : std::vector<std::string>{
             "Type=Application", "Name=Korvald", "Icon=" + kAppId, "Terminal=false",
             "Exec=\"" + launcher.string() + "\"", "TryExec=" + launcher.string()}) {
        EXPECT_NE(entry.find("\n" + line + "\n"), std::string::npos) << line << "\n" << entry;
    }
    const fs::path metainfo = Prefix() / "share/metainfo" / (kAppId + ".metainfo.xml");
    const std::string metadata = ReadFile(metainfo);
    for (const std::string& part :
         {"<id>" + kAppId + "</id>", "<launchable type=\"desktop-id\">" + kAppId + ".desktop<",
          std::string("<release version=\""), std::string("<content_rating"),
          std::string("/play.png</image>")}) {
        EXPECT_NE(metadata.find(part), std::string::npos) << part;
    }
    // The checks a distribution runs, where their tools are installed.
    const struct {
        const char* tool;
        std::string command;
    } checks[] = {
        {"desktop-file-validate", "desktop-file-validate " + ShellQuote(desktop.string())},
        {"appstreamcli", "appstreamcli validate --no-net " + ShellQuote(metainfo.string())},
        {"man", "LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z " +
                    ShellQuote((Prefix() / "share/man/man6/korvald.6").string()) + " >/dev/null"},
    };
    for (const auto& check : checks) {
        if (Shell(std::string("command -v ") + check.tool).exitCode != 0) continue;
        const CommandResult result = Shell(check.command);
        EXPECT_EQ(result.exitCode, 0) << check.command << "\n" << result.output;
        EXPECT_EQ(result.output.find("W:"), std::string::npos) << result.output;
        EXPECT_EQ(result.output.find("E:"), std::string::npos) << result.output;
    }

    // Every size a desktop asks for, under the one name; the window's own in the art.
    for (const uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string folder = std::to_string(size) + "x" + std::to_string(size);
        const auto [width, height] =
            PngSize(Prefix() / "share/icons/hicolor" / folder / "apps" / (kAppId + ".png"));
        EXPECT_EQ(width, size) << folder;
        EXPECT_EQ(height, size) << folder;
    }
    EXPECT_EQ(PngSize(Prefix() / "share/korvald/art/korvald_icon_64.png").first, 64u);
    EXPECT_FALSE(fs::exists(Prefix() / "share/korvald/art/korvald_icon_256.png"));
}

TEST_F(Installed, TheLauncherRunsTheGameFromThePlayersDataFolder)
{
    const struct {
        const char* name;
        std::vector<std::string> unset;
        std::vector<std::string> assignments;
        fs::path data;
    } cases[] = {
        {"no XDG_DATA_HOME", {"XDG_DATA_HOME"}, {}, DefaultData()},
        {"XDG_DATA_HOME",
         {},
         {"XDG_DATA_HOME=" + (Home() / "xdg").string()},
         Home() / "xdg/korvald"},
        // Relative and empty values are not to be used; the default holds.
        {"relative XDG_DATA_HOME", {}, {"XDG_DATA_HOME=xdg"}, DefaultData()},
        {"empty XDG_DATA_HOME", {}, {"XDG_DATA_HOME="}, DefaultData()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(Home());
        fs::create_directories(Home());
        const CommandResult run = Launch({"--headless", "--frames", "5"}, c.unset, c.assignments);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(fs::is_directory(c.data));
        EXPECT_TRUE(fs::is_regular_file(c.data / "art/korvald.bmp")) << "the art is reachable";
        EXPECT_TRUE(fs::is_empty(Here())) << "nothing is left where the launcher was started";
    }
}

TEST_F(Installed, EscapeOnTheTitleKeepsTheHighScoreInTheDataFolder)
{
    std::ofstream(Here() / "quit.txt") << "5 escape down\n";
    const CommandResult run = Launch({"--headless", "--frames", "100", "--input", "quit.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(ReadFile(DefaultData() / "Korvald.ini").find("Hi=0"), std::string::npos);
    EXPECT_FALSE(fs::exists(Here() / "Korvald.ini"));
}

TEST_F(Installed, FileNamesOnTheCommandLineMeanWhatTheyMeantWhereTyped)
{
    std::ofstream(Here() / "keys.txt") << "seed 3\n2 space down\n3 space up\n";
    const fs::path elsewhere = scratch_.Path() / "elsewhere";
    fs::create_directories(elsewhere);
    const CommandResult run = Launch(
        {"--headless", "--frames", "20", "--input=keys.txt", "--record", "rec.txt", "--trace",
         (elsewhere / "trace.jsonl").string(), "--shot", "10:shot.png", "--shot=12:shot12.png"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(ReadFile(Here() / "rec.txt").find("2 space down"), std::string::npos);
    EXPECT_TRUE(fs::is_regular_file(elsewhere / "trace.jsonl"))
        << "absolute names stay as they are";
    EXPECT_EQ(PngSize(Here() / "shot.png").first, 800u);
    EXPECT_EQ(PngSize(Here() / "shot12.png").first, 800u);
}

// Every argument reaches the game as it was typed: a trailing newline, spaces and leading
// dashes in a file name, and in the name of the folder the launcher starts in, change
// neither which file is meant nor any other file.
TEST_F(Installed, OddFileNamesReachTheGameUntouched)
{
    for (const std::string folder : {"here", " -odd folder\n\n"}) {
        SCOPED_TRACE(ShellQuote(folder));
        here_ = scratch_.Path() / folder;
        fs::create_directories(Here());
        std::ofstream(Here() / "notes") << "not ours";
        std::ofstream(Here() / "-keys .txt\n") << "seed 3\n2 space down\n3 space up\n";
        const CommandResult run = Launch({"--headless", "--frames", "3", "--trace", "notes\n",
                                          "--input", "-keys .txt\n", "--record=--rec\n", "--shot",
                                          "2:-shot 2.png\n", "--audio-out", " sound.wav\n\n"});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(ReadFile(Here() / "notes"), "not ours");
        EXPECT_EQ(ReadFile(Here() / "notes\n").find("\"frame\":"), 1u) << "the trace";
        EXPECT_NE(ReadFile(Here() / "--rec\n").find("2 space down"), std::string::npos);
        EXPECT_EQ(PngSize(Here() / "-shot 2.png\n").first, 800u);
        EXPECT_EQ(ReadFile(Here() / " sound.wav\n\n").rfind("RIFF", 0), 0u);
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(Here())) ++files;
        EXPECT_EQ(files, 6u) << "no other file is made beside them";
    }
}

TEST_F(Installed, HelpAndVersionNeedNoHomeAndCreateNothing)
{
    // No home at all, or one that cannot be written to: the same answers, and no folder
    // or file appears anywhere.
    fs::permissions(Home(), fs::perms::owner_read | fs::perms::owner_exec);
    const std::vector<std::string> noHome = {"HOME", "XDG_DATA_HOME"};
    for (const auto& unset : {noHome, std::vector<std::string>{"XDG_DATA_HOME"}}) {
        for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                     {"--version"},
                                                     {"--mute", "-h"},
                                                     {"--seed", "4", "--version"}}) {
            SCOPED_TRACE(args.back() + (unset.size() == 2 ? " without HOME" : " read-only"));
            const CommandResult run = Launch(args, unset);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            if (args.back() == "--version") {
                EXPECT_EQ(run.output.rfind("korvald ", 0), 0u) << run.output;
            } else {
                EXPECT_NE(run.output.find("--window"), std::string::npos) << run.output;
                EXPECT_NE(run.output.find("F11"), std::string::npos) << run.output;
            }
        }
    }
    fs::permissions(Home(), fs::perms::owner_all);
    EXPECT_TRUE(fs::is_empty(Home()));
    EXPECT_TRUE(fs::is_empty(Here()));
    // A file named --help, given as a value, is no call for help.
    std::ofstream(Here() / "--help") << "seed 3\n";
    const CommandResult run = Launch({"--headless", "--frames", "2", "--input", "--help"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(fs::is_directory(DefaultData()));
}

TEST_F(Installed, TheArtLinkFollowsTheInstallAndAPlayersOwnArtStays)
{
    // A link left by an install that has moved away is made anew.
    fs::create_directories(DefaultData());
    fs::create_directory_symlink(scratch_.Path() / "gone", DefaultData() / "art");
    CommandResult run = Launch({"--headless", "--frames", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(fs::read_symlink(DefaultData() / "art"), Prefix() / "share/korvald/art");

    // A real folder is the player's: left as it is, and used.
    fs::remove(DefaultData() / "art");
    fs::copy(Prefix() / "share/korvald/art", DefaultData() / "art");
    std::ofstream(DefaultData() / "art/mine.txt") << "mine";
    run = Launch({"--headless", "--frames", "2"});
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::is_symlink(DefaultData() / "art"));
    EXPECT_TRUE(fs::exists(DefaultData() / "art/mine.txt"));
}

TEST_F(Installed, AnInstallIntoTheHomeFolderIsItsOwnDataFolder)
{
    // With the prefix ~/.local the installed art sits where the link would go.
    const fs::path prefix = Home() / ".local";
    const CommandResult install = InstallTo(prefix);
    ASSERT_EQ(install.exitCode, 0) << install.output;
    launcher_ = prefix / "bin/korvald";
    std::ofstream(Here() / "quit.txt") << "5 escape down\n";
    const CommandResult run = Launch({"--headless", "--frames", "100", "--input", "quit.txt"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_FALSE(fs::is_symlink(DefaultData() / "art"));
    EXPECT_TRUE(fs::is_regular_file(DefaultData() / "art/korvald.bmp"));
    EXPECT_TRUE(fs::is_regular_file(DefaultData() / "Korvald.ini"));
}

TEST_F(Installed, WithoutAnyHomeTheLauncherSaysSoOnOneLine)
{
    const CommandResult run = Launch({"--headless", "--frames", "2"}, {"HOME", "XDG_DATA_HOME"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "korvald: no data folder: neither XDG_DATA_HOME nor HOME is set\n");

    fs::remove_all(Home());
    std::ofstream(Home()) << "a file where the home folder should be";
    const CommandResult blocked = Launch({"--headless", "--frames", "2"});
    EXPECT_EQ(blocked.exitCode, 1);
    EXPECT_EQ(blocked.output,
              "korvald: cannot create the data folder " + DefaultData().string() + "\n");
}

// The completion bash-completion finds for the installed command offers the options the
// game takes, file names (spaces and all) after the options that want a file, and
// nothing after those that want a number.
TEST_F(Installed, TheShellCompletesOptionsAndFileNames)
{
    const fs::path completion = Prefix() / "share/bash-completion/completions/korvald";
    ASSERT_TRUE(fs::is_regular_file(completion));
    std::ofstream(Here() / "my game.txt") << "seed 3\n";
    std::ofstream(Here() / "mine.jsonl") << "";
    fs::create_directories(Here() / "scores");

    auto complete = [&](const std::vector<std::string>& words) {
        std::string line = "korvald";
        for (const std::string& word : words) line += " " + ShellQuote(word);
        const CommandResult result =
            Shell("cd " + ShellQuote(Here().string()) + " && bash -c " +
                  ShellQuote("source " + ShellQuote(completion.string()) + "; COMP_WORDS=(" + line +
                             "); COMP_CWORD=" + std::to_string(words.size()) +
                             "; _korvald; printf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort"));
        EXPECT_EQ(result.exitCode, 0) << result.output;
        return result.output;
    };
    const struct {
        std::vector<std::string> words;
        std::string offered;
    } cases[] = {
        {{"--no-"}, "--no-music\n--no-sfx\n"},
        {{"--headless", "--au"}, "--audio-out\n--autoplay\n"},
        {{"--input", "m"}, "mine.jsonl\nmy game.txt\n"},
        {{"--trace", "s"}, "scores\n"},
        {{"--frames", ""}, "\n"},
        {{"--seed", "1"}, "\n"},
        {{"--bogus"}, "\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(complete(c.words), c.offered) << c.words.back();
    }

    // Every option offered is one the game takes: none is missing from --help either.
    std::istringstream offered(complete({""}));
    const CommandResult help = Launch({"--help"});
    int options = 0;
    for (std::string option; std::getline(offered, option); ++options) {
        EXPECT_EQ(option.rfind("--", 0), 0u) << option;
        EXPECT_NE(help.output.find("  " + option), std::string::npos) << option;
    }
    EXPECT_GE(options, 16);
}

}  // namespace
