// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "support/Command.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <stdexcept>

std::string ShellQuote(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

// The test in which a command last ran out of time: the rest of its commands get only a
// short limit, so that a test starting many hung games still ends well inside the
// limit ctest sets for the whole test, and by name.
const testing::TestInfo* timedOutIn = nullptr;
constexpr std::chrono::milliseconds kLimitAfterATimeout{5000};

}  // namespace

CommandResult RunCommand(const std::string& command, const std::string& waitingFor,
                         std::chrono::milliseconds limit)
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    if (test != nullptr && test == timedOutIn) limit = std::min(limit, kLimitAfterATimeout);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
    const std::string full = command + " 2>&1 </dev/null";
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("cannot start: " + command);
    if (child == 0) {
        // Its own group, so that a timeout ends the shell and all it started.
        ::setpgid(0, 0);
        ::dup2(fds[1], STDOUT_FILENO);
        ::execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::setpgid(child, child);  // also here: no race with the kill below
    ::close(fds[1]);

    CommandResult result;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::array<char, 4096> buffer;
    while (true) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            result.timedOut = true;
            break;
        }
        pollfd reader{fds[0], POLLIN, 0};
        const int ready = ::poll(&reader, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) continue;  // the deadline is checked above
        const ssize_t got = ::read(fds[0], buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;  // every writer is gone: the command has ended
        result.output.append(buffer.data(), static_cast<size_t>(got));
    }
    ::close(fds[0]);
    if (result.timedOut) ::kill(-child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (result.timedOut) {
        timedOutIn = test;
        ADD_FAILURE() << "gave up after " << limit.count() << " ms waiting for " << waitingFor
                      << " and killed it: " << command << "\noutput so far:\n"
                      << result.output;
    }
    return result;
}
