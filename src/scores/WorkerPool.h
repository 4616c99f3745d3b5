// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Verification in worker processes. The game keeps process-wide state, so one process
// plays one recording at a time; the pool keeps `workers` such processes (this same
// program started with --verify-worker), each in a scratch folder of its own that links
// to the art. A bounded number of requests may wait for a free worker; beyond that the
// caller is told the pool is busy. A worker that dies is started again.
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scores/Metrics.h"
#include "scores/Verifier.h"

namespace scores {

struct WorkerAnswer {
    bool ok = false;  // false: the worker failed (crashed, could not start)
    Verification verification;
};

class WorkerPool {
public:
    // `program`: this program's path; `artDir`: the folder of the game's art.
    WorkerPool(std::string program, std::string artDir, int workers, int queueLimit);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Plays game `game` of the recording; nullopt when every worker is busy and the queue
    // is full.
    std::optional<WorkerAnswer> Verify(std::string_view recording, int game);

    // Counts the checks under way, the queue and each check's time into `metrics` from
    // now on (before the first Verify).
    void ReportTo(Metrics& metrics) { metrics_ = &metrics; }

private:
    struct Worker {
        int pid = -1;
        int toWorker = -1;
        int fromWorker = -1;
    };
    bool Start(Worker& worker);
    void Stop(Worker& worker);
    WorkerAnswer Ask(Worker& worker, std::string_view recording, int game);

    std::string program_;
    std::string artDir_;
    int queueLimit_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Worker> workers_;
    std::vector<size_t> idle_;
    int waiting_ = 0;
    Metrics* metrics_ = nullptr;
};

// Removes the scratch folders in `folder` that workers killed outright left behind: only
// folders of this user named with a worker's pid, and only when that pid is gone. The
// pool does it for /tmp as it starts.
void RemoveScratchOfDeadWorkers(const std::filesystem::path& folder);

// The worker's side: reads requests on stdin, answers on stdout, until stdin closes.
int RunVerifyWorker(const std::string& artDir);

}  // namespace scores
