// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Runs a shell command for a test, with a time limit: a command that hangs (a game
// waiting on a FIFO, a loop that never ends) is killed with everything it started, and
// the running test fails saying what it waited for, instead of hanging the whole run.
#include <chrono>
#include <string>

struct CommandResult {
    int exitCode = -1;   // 128 + the signal when killed
    std::string output;  // stdout and stderr together
    bool timedOut = false;
};

// Long enough for the longest game a test plays under the sanitizers.
inline constexpr std::chrono::seconds kCommandLimit{240};

// Runs `command` with `sh -c`, stdin from /dev/null, in a process group of its own.
// `waitingFor` names what the test waits for in the failure a timeout adds.
CommandResult RunCommand(const std::string& command, const std::string& waitingFor,
                         std::chrono::milliseconds limit = kCommandLimit);

// `text` quoted for the shell.
std::string ShellQuote(const std::string& text);
