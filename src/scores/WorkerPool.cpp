// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/WorkerPool.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "scores/Recording.h"

// Handed to posix_spawn so that a worker gets the server's environment; POSIX leaves the
// declaration to the program.
extern char** environ;

namespace scores {
namespace {

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        // A pipe may take only part of the data, so the loop drops what was written and goes on
        // with the rest.
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A size of 0 succeeds without reading. After a failure `out` has its full size but only its first
// bytes were read, so it must not be used.
bool ReadExact(int fd, std::string& out, size_t size)
{
    out.resize(size);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fd, out.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

// One line, up to a newline, at most `limit` bytes.
bool ReadLine(int fd, std::string& line, size_t limit = 256)
{
    line.clear();
    char c = 0;
    // The newline must come within the limit: with 256, at most 255 characters before it are
    // accepted.
    while (line.size() < limit) {
        // Reads a byte at a time because the recording follows the header on the same descriptor;
        // a larger read would swallow its start, which ReadExact needs.
        const ssize_t n = read(fd, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        if (c == '\n') return true;
        line.push_back(c);
    }
    return false;
}

// These words are the worker's half of the answer line; Ask compares against the same spelling, so
// both change together.
const char* OutcomeName(Verification::Outcome outcome)
{
    switch (outcome) {
        case Verification::Outcome::GameOver:
            return "gameover";
        case Verification::Outcome::NotFinished:
            return "notfinished";
        case Verification::Outcome::StartFailed:
            break;
    }
    return "startfailed";
}

// A verify worker's scratch folder in /tmp: this, its pid, a dash and mkdtemp's six
// characters.
constexpr std::string_view kPrefix = "korvald-verify-";

}  // namespace

void RemoveScratchOfDeadWorkers(const std::filesystem::path& folder)
{
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error);
         !error && it != std::filesystem::directory_iterator(); it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrefix)) continue;
        // PID-XXXXXX: the worker's pid, a dash and mkdtemp's six characters.
        const std::string_view rest = std::string_view(name).substr(kPrefix.size());
        const size_t dash = rest.find('-');
        // For "4321-AbCdEf" the dash is at 4 and the size is 11, which is 4 + 7. Nine digits at
        // most keep the number within a 32-bit pid.
        if (dash == std::string_view::npos || dash == 0 || dash > 9 || rest.size() != dash + 7) {
            continue;
        }
        pid_t pid = 0;
        const auto [end, parsed] = std::from_chars(rest.data(), rest.data() + dash, pid);
        // The parse must reach the dash, so "12a4-AbCdEf" is passed over.
        const bool digits = parsed == std::errc() && end == rest.data() + dash;
        struct stat info {};
        // lstat looks at the entry itself, so a symbolic link with a fitting name is not taken for
        // a folder.
        if (!digits || pid <= 0 || lstat(it->path().c_str(), &info) != 0 ||
            !S_ISDIR(info.st_mode) || info.st_uid != geteuid()) {
            continue;
        }
        // Only a pid that is gone: a running one (ours or anyone's) keeps its folder.
        if (kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code ignored;  // a folder another server removes first is fine
        std::filesystem::remove_all(it->path(), ignored);
    }
}

WorkerPool::WorkerPool(std::string program, std::string artDir, int workers, int queueLimit)
    : program_(std::move(program)), artDir_(std::move(artDir)), queueLimit_(queueLimit)
{
    RemoveScratchOfDeadWorkers("/tmp");
    workers_.resize(static_cast<size_t>(std::max(1, workers)));
    for (size_t i = 0; i < workers_.size(); ++i) {
        // A failed start is not fatal: the slot keeps pid -1 and still counts as idle, and Ask
        // tries again when a request gets it.
        Start(workers_[i]);
        idle_.push_back(i);
    }
}

WorkerPool::~WorkerPool()
{
    for (Worker& worker : workers_) Stop(worker);
}

// Creates two pipes, named from the worker's side: `in` becomes its stdin and `out` its stdout.
// `worker` is changed only on success; each failure closes the descriptors opened so far.
bool WorkerPool::Start(Worker& worker)
{
    int in[2], out[2];
    // Close-on-exec keeps these ends out of workers started later. An inherited copy of the write
    // end would hold this worker's input open after Stop closes it. The dup2 copies at 0 and 1 do
    // not carry the flag.
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0) {
        close(in[0]);
        close(in[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string self = program_;
    std::string flag = "--verify-worker";
    std::string art = artDir_;
    char* argv[] = {self.data(), flag.data(), art.data(), nullptr};
    pid_t pid = -1;
    const int failed = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the worker's ends. While it held out[1] itself, a read from a dead worker
    // would never see the end of the pipe.
    close(in[0]);
    close(out[1]);
    if (failed != 0) {
        close(in[1]);
        close(out[0]);
        return false;
    }
    worker = {pid, in[1], out[0]};
    return true;
}

// The pipes close before the wait, because a live worker leaves its loop only at end of input.
// Resetting the slot puts pid back to -1, which makes the next Ask start a new process.
void WorkerPool::Stop(Worker& worker)
{
    if (worker.toWorker >= 0) close(worker.toWorker);  // the worker ends at end of input
    if (worker.fromWorker >= 0) close(worker.fromWorker);
    if (worker.pid > 0) {
        int status = 0;
        while (waitpid(worker.pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    worker = {};
}

// Sends "GAME SIZE\n" and then the recording's raw bytes, and reads back one line. The caller must
// hold the worker alone, since nothing here locks the pipes.
WorkerAnswer WorkerPool::Ask(Worker& worker, std::string_view recording, int game)
{
    WorkerAnswer answer;
    if (worker.pid <= 0 && !Start(worker)) return answer;
    const std::string header = std::to_string(game) + " " + std::to_string(recording.size()) + "\n";
    std::string line;
    if (!WriteAll(worker.toWorker, header) || !WriteAll(worker.toWorker, recording) ||
        !ReadLine(worker.fromWorker, line)) {
        // The worker died on this recording: kill what is left and start afresh next time.
        if (worker.pid > 0) kill(worker.pid, SIGKILL);
        Stop(worker);
        return answer;
    }
    char outcome[32] = {};
    long long score = 0, frames = 0;
    int gameOvers = 0;
    // A full line looks like "gameover 51200 7300 1". The width 31 leaves room for the terminator
    // in `outcome`.
    if (std::sscanf(line.c_str(), "%31s %lld %lld %d", outcome, &score, &frames, &gameOvers) != 4) {
        return answer;
    }
    const std::string name = outcome;
    if (name == "gameover") {
        answer.verification.outcome = Verification::Outcome::GameOver;
    } else if (name == "notfinished") {
        answer.verification.outcome = Verification::Outcome::NotFinished;
    } else {
        // "startfailed" ends here: `ok` stays false, but the worker goes on running for the next
        // request.
        return answer;
    }
    answer.ok = true;
    answer.verification.score = score;
    answer.verification.frames = frames;
    answer.verification.gameOvers = gameOvers;
    return answer;
}

// The mutex guards the idle list and the waiting count, not the check itself. Taking an index out
// of `idle_` gives this thread sole use of that worker, so checks run in parallel without the
// lock.
std::optional<WorkerAnswer> WorkerPool::Verify(std::string_view recording, int game)
{
    size_t index = 0;
    {
        std::unique_lock lock(mutex_);
        if (idle_.empty()) {
            // Only callers that find no idle worker count against the limit; with a limit of 0
            // they are turned away at once.
            if (waiting_ >= queueLimit_) return std::nullopt;
            ++waiting_;
            if (metrics_) metrics_->SetQueueLength(waiting_);
            // The wait releases the mutex and tests the list again on waking, as another caller
            // may have taken the freed worker first.
            freed_.wait(lock, [this] { return !idle_.empty(); });
            --waiting_;
            if (metrics_) metrics_->SetQueueLength(waiting_);
        }
        index = idle_.back();
        idle_.pop_back();
    }
    if (metrics_) metrics_->CheckStarted();
    const auto started = std::chrono::steady_clock::now();
    WorkerAnswer answer = Ask(workers_[index], recording, game);
    if (metrics_) {
        metrics_->CheckEnded(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    {
        std::lock_guard lock(mutex_);
        // The index goes back even when the check failed; Ask has left the slot either usable or
        // ready for a new start.
        idle_.push_back(index);
    }
    freed_.notify_one();
    return answer;
}

int RunVerifyWorker(const std::string& artDir)
{
    // Dies with the server; the server's own stop signals are its to handle: a started
    // check finishes and the worker ends when its input closes.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    std::error_code error;
    // Made absolute before the chdir below; a relative path in the link would be resolved from the
    // scratch folder.
    const std::filesystem::path art = std::filesystem::absolute(artDir, error);
    // Named with the worker's pid, so that a later server can tell it was left by a
    // worker that was killed outright.
    std::string scratch = "/tmp/" + std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX";
    // mkdtemp replaces the X's in place, so `scratch` holds the real name from here on.
    if (!mkdtemp(scratch.data())) return 1;
    const std::filesystem::path dir = scratch;
    std::filesystem::create_directory_symlink(art, dir / "art", error);
    if (error || chdir(scratch.c_str()) != 0) {
        std::filesystem::remove_all(dir, error);
        return 1;
    }
    // Answers go to a descriptor of their own: anything the game prints goes to stderr.
    const int answers = dup(1);
    dup2(2, 1);
    std::string header, text;
    while (ReadLine(0, header)) {
        int game = 0;
        unsigned long long size = 0;
        // The size is checked before ReadExact allocates for it. After a bad header or a short
        // read the start of the next request is unknown, so the worker ends instead of going on.
        if (std::sscanf(header.c_str(), "%d %llu", &game, &size) != 2 ||
            size > kMaxRecordingBytes || !ReadExact(0, text, size)) {
            break;
        }
        // Every check starts from the same kept best, none (the file is the worker's own).
        std::filesystem::remove(dir / "Korvald.ini", error);
        Verification result;
        const ParsedRecording parsed = ParseRecording(text);
        if (parsed.problem == ParsedRecording::Problem::None) {
            result = Verify(parsed.script, game, kMaxRecordingFrames);
        } else {
            // An unreadable recording still gets an answer, with zero score and frames, so the
            // server is not left waiting and the worker can serve on.
            result.outcome = Verification::Outcome::StartFailed;
        }
        const std::string answer =
            std::string(OutcomeName(result.outcome)) + " " + std::to_string(result.score) + " " +
            std::to_string(result.frames) + " " + std::to_string(result.gameOvers) + "\n";
        if (!WriteAll(answers, answer)) break;
    }
    // Each way out of the loop arrives here, so a worker that ends by itself takes its scratch
    // folder with it.
    std::filesystem::remove_all(dir, error);
    return 0;
}

}  // namespace scores
