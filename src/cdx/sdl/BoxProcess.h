// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// SDL shows its error box from a child process it forks and then waits for. While a
// BoxProcessGuard lives, that child is made to end with the game: it dies when the game
// dies (even of SIGKILL), stop signals end it as they end any program, and a stop signal
// the game receives while the box is up closes the box, so the game can end too.
#include <atomic>
#include <thread>

namespace cdx {

class BoxProcessGuard {
public:
    BoxProcessGuard();
    ~BoxProcessGuard();
    BoxProcessGuard(const BoxProcessGuard&) = delete;
    BoxProcessGuard& operator=(const BoxProcessGuard&) = delete;

private:
    void Watch();

    int pipe_[2] = {-1, -1};  // the child sends its process id through it
    std::atomic<bool> done_{false};
    std::thread watcher_;
};

}  // namespace cdx
