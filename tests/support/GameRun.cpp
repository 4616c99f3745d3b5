// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "support/GameRun.h"

#include <fstream>
#include <random>
#include <sstream>

#include "support/Files.h"

namespace fs = std::filesystem;

// Gives a test a scratch folder and runs the game in it through the shell. RunGame writes the
// script into the folder, passes through RunRaw and RunBinary to RunCommand, then reads the trace
// back and parses each line into a frame for Sounds and FirstFrame to query. RunRaw and RunBinary
// alone leave the frames empty.
GameDir::GameDir(bool withArt)
{
    std::random_device device;
    path_ = fs::temp_directory_path() / ("korvald-test-" + std::to_string(device()));
    fs::create_directories(path_);
    if (withArt) fs::create_directory_symlink(fs::path(KORVALD_BUILD_DIR) / "art", path_ / "art");
}

GameDir::~GameDir()
{
    std::error_code ec;
    // Undo read-only modes a test may have set, then remove everything.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    // Removes the art link itself without following it, so the generated art stays. Errors go to
    // ec, as a destructor must not throw.
    fs::remove_all(path_, ec);
}

void GameDir::Write(const std::string& name, const std::string& text) const
{
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // game starts.
    std::ofstream(path_ / name, std::ios::binary) << text;
}

std::string GameDir::Read(const std::string& name) const { return ReadFile(path_ / name); }

std::vector<std::string> GameResult::Sounds(size_t n) const
{
    std::vector<std::string> sounds;
    for (const Json& s : Frame(n)["Sounds"].Items()) sounds.push_back(s.String());
    return sounds;
}

long GameResult::FirstFrame(const std::string& key, long long value, size_t from) const
{
    for (size_t n = from; n < frames.size(); ++n) {
        const Json& field = frames[n][key];
        // A null field counts as 0, so a search for 0 also stops at a frame where the field is
        // null.
        const long long v = field.IsNull() ? 0 : field.Int();
        if (v == value) return static_cast<long>(n);
    }
    return -1;
}

GameResult RunRaw(const GameDir& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& prefix, std::chrono::milliseconds limit)
{
    return RunBinary(KORVALD_BINARY, dir, args, prefix, limit);
}

GameResult RunBinary(const std::string& binary, const GameDir& dir,
                     const std::vector<std::string>& args, const std::vector<std::string>& prefix,
                     std::chrono::milliseconds limit)
{
    std::string line;
    for (const std::string& word : prefix) line += ShellQuote(word) + " ";
    line += ShellQuote(binary);
    for (const std::string& arg : args) line += " " + ShellQuote(arg);
    // The cd comes first, so the prefix command also runs in the folder, and nothing starts if the
    // cd fails.
    CommandResult run = RunCommand("cd " + ShellQuote(dir.Path().string()) + " && " + line,
                                   "the game to end", limit);
    GameResult result;
    // The timeout flag is not carried over, since RunCommand has already failed the test by then.
    result.exitCode = run.exitCode;
    result.output = std::move(run.output);
    return result;
}

GameResult RunGame(const GameDir& dir, const std::string& script,
                   const std::vector<std::string>& args, std::chrono::milliseconds limit)
{
    dir.Write("script.txt", script);
    std::vector<std::string> all = {"--headless", "--trace", "trace.jsonl", "--input",
                                    "script.txt"};
    all.insert(all.end(), args.begin(), args.end());
    GameResult result = RunRaw(dir, all, {}, limit);
    // A trace that cannot be read comes back as empty text and so gives no frames.
    result.traceText = dir.Read("trace.jsonl");
    std::istringstream lines(result.traceText);
    std::string line;
    while (std::getline(lines, line)) result.frames.push_back(Json::Parse(line));
    return result;
}
