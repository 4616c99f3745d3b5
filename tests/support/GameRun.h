// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Runs the whole game headless in a scratch working folder, from an input script, and
// reads back its trace.
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/Command.h"
#include "support/Json.h"

// A fresh working folder, removed afterwards; holds a link to the generated art/.
class GameDir {
public:
    explicit GameDir(bool withArt = true);
    ~GameDir();
    GameDir(const GameDir&) = delete;
    GameDir& operator=(const GameDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    void Write(const std::string& name, const std::string& text) const;
    std::string Read(const std::string& name) const;

private:
    std::filesystem::path path_;
};

struct GameResult {
    int exitCode = -1;
    std::string output;        // stdout and stderr together
    std::vector<Json> frames;  // trace lines; frames[n] is frame n
    std::string traceText;

    const Json& Frame(size_t n) const { return frames.at(n); }
    std::vector<std::string> Sounds(size_t n) const;
    // The first frame at or after `from` whose field `key` equals `value`; -1 if none.
    long FirstFrame(const std::string& key, long long value, size_t from = 0) const;
};

// Runs `korvald --headless --trace trace.jsonl --input script.txt ARGS` in `dir`. A game
// still running after `limit` is killed and fails the test.
GameResult RunGame(const GameDir& dir, const std::string& script,
                   const std::vector<std::string>& args = {},
                   std::chrono::milliseconds limit = kCommandLimit);
// Runs the binary with exactly these arguments in `dir`, behind `prefix` (for example a
// command that drops root).
GameResult RunRaw(const GameDir& dir, const std::vector<std::string>& args,
                  const std::vector<std::string>& prefix = {},
                  std::chrono::milliseconds limit = kCommandLimit);
// The same with another copy of the game (see support/OrdinaryUser.h).
GameResult RunBinary(const std::string& binary, const GameDir& dir,
                     const std::vector<std::string>& args,
                     const std::vector<std::string>& prefix = {},
                     std::chrono::milliseconds limit = kCommandLimit);
