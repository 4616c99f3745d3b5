// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/sdl/BoxProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <mutex>

#include "cdx/StopSignals.h"

namespace cdx {
namespace {

// Read by the fork handler in the child, where only async-signal-safe calls are allowed.
std::atomic<bool> guarding{false};
std::atomic<pid_t> guardingParent{0};
std::atomic<int> childReports{-1};

extern "C" void InBoxChild()
{
    if (!guarding.load()) return;
    // Dies with the game; a game already gone leaves no box.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != guardingParent.load()) ::_exit(1);
    // The game's stop handlers only set a flag nobody in the box reads.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) std::signal(signal, SIG_DFL);
    const pid_t self = ::getpid();
    const int fd = childReports.load();
    if (fd >= 0) (void)!::write(fd, &self, sizeof self);
}

}  // namespace

BoxProcessGuard::BoxProcessGuard()
{
    static std::once_flag registered;
    std::call_once(registered, [] { ::pthread_atfork(nullptr, nullptr, InBoxChild); });
    if (::pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) pipe_[0] = pipe_[1] = -1;
    guardingParent = ::getpid();
    childReports = pipe_[1];
    guarding = true;
    watcher_ = std::thread([this] { Watch(); });
}

BoxProcessGuard::~BoxProcessGuard()
{
    guarding = false;
    childReports = -1;
    done_ = true;
    watcher_.join();
    for (int fd : pipe_) {
        if (fd >= 0) ::close(fd);
    }
}

void BoxProcessGuard::Watch()
{
    pid_t box = 0;
    while (!done_) {
        pollfd report{pipe_[0], POLLIN, 0};
        if (pipe_[0] >= 0 && ::poll(&report, 1, 50) > 0) {
            pid_t sent = 0;
            if (::read(pipe_[0], &sent, sizeof sent) == sizeof sent) box = sent;
        } else if (pipe_[0] < 0) {
            ::usleep(50'000);
        }
        // A stop signal closes the box: SDL's wait for it ends, and so does the start.
        if (box > 0 && StopSignalNumber() != 0) {
            ::kill(box, SIGKILL);
            box = 0;
        }
    }
}

}  // namespace cdx
