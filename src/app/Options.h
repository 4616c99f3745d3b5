// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The command line. With no option the game behaves as it always has: full screen, the
// keyboard, the clock's seed.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

struct ShotRequest {
    int64_t frame;
    std::string path;
};

struct Options {
    bool window = false;
    bool fullscreen = false;
    bool headless = false;
    std::optional<int64_t> frames;
    std::optional<uint32_t> seed;
    std::string input;
    std::string record;
    std::string trace;
    std::vector<ShotRequest> shots;
    std::string audioOut;
    std::string scoreServer;  // the score server's URL; "" sends nothing
    std::string playerName;   // the name games are sent under this run; "" the settings'
    bool daily = false;       // play the day's challenge of the score server
    bool mute = false;
    bool noMusic = false;
    bool noEffects = false;
    bool autoplay = false;
    bool verbose = false;
    bool help = false;
    bool version = false;
};

struct ParsedOptions {
    Options options;
    std::string error;  // one line naming the problem; empty when the line was good
};

ParsedOptions ParseOptions(std::span<const std::string> args);

// "" when `url` can name a score server: http:// or https://, a host, no user name or
// password, query or fragment, no blank or control character. Otherwise the problem, in
// a line that begins with `what` ("--score-server").
std::string CheckScoreServerUrl(const std::string& url, const std::string& what);

// What a shell offers as an option's value.
enum class OptionCompletion { Nothing, Files };

// One option of the command line: its name, its value, what --help says of it and where
// it goes. The parser, --help, the manual page and the shell's completion are all written
// from the one table of these.
struct OptionSpec {
    std::string_view name;   // "--frames"
    std::string_view alias;  // another name the parser takes ("-h"), not shown; or ""
    std::string_view value;  // what the value is called in the help ("N", "FILE"); "" for a flag
    std::string_view help;   // one paragraph
    // A flag sets this; an option with a value has `store` instead.
    bool Options::*flag = nullptr;
    // Reads the value given for `name` into the options; "" or the one-line problem.
    std::string (*store)(const std::string& name, const std::string& value,
                         Options& options) = nullptr;
    OptionCompletion completion = OptionCompletion::Nothing;
};

// Every option, in the order --help lists them.
std::span<const OptionSpec> OptionTable();
