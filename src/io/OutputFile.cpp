// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "io/OutputFile.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>

#include "io/FileReader.h"
#include "io/FileSizeLimit.h"

namespace io {

namespace {

bool (*giveUpWaits)() = nullptr;

// How long a stopping run still waits for a slow reader to take a piece.
constexpr auto kGraceAfterStop = std::chrono::seconds(1);
// How often a wait for a reader looks whether the run is stopping.
constexpr int kWaitSliceMs = 50;

}  // namespace

void GiveUpWaitsWhen(bool (*stopping)()) { giveUpWaits = stopping; }

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, bool seekable,
                                               std::string& error)
{
    // Under a file-size limit of 0 no file can take a byte: none is made, and an old one
    // is not emptied; a pipe or device can still be written to.
    const bool noFileCanGrow = NoFileCanGrow();
    const std::string noRoom = "cannot write " + path + ": the file-size limit (ulimit -f) is 0";
    // Not truncated on open: what it is must be known before anything of it is touched.
    // Non-blocking, so a FIFO without a reader is refused instead of hanging us.
    const int fd =
        ::open(path.c_str(),
               O_WRONLY | (noFileCanGrow ? 0 : O_CREAT) | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        error =
            noFileCanGrow && errno == ENOENT
                ? noRoom
                : "cannot write " + path + ": " +
                      (errno == ENXIO ? std::string("a FIFO nobody reads") : std::strerror(errno));
        return nullptr;
    }
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    const bool regular = S_ISREG(info.st_mode);
    const bool stream = S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode);
    if (!regular && !(stream && !seekable)) {
        error = "cannot write " + path + ": not a regular file (" + DescribeFileType(info.st_mode) +
                ")";
        ::close(fd);
        return nullptr;
    }
    if (regular && noFileCanGrow) {
        error = noRoom;
        ::close(fd);
        return nullptr;
    }
    if (regular && ::ftruncate(fd, 0) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // A pipe or device stays non-blocking: its writes wait for a slow reader in poll(),
    // which looks between waits whether the run is stopping (a blocked write would not).
    if (regular) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return std::unique_ptr<OutputFile>(new OutputFile(fd, path, regular));
}

OutputFile::OutputFile(int fd, std::string path, bool regular)
    : fd_(fd), path_(std::move(path)), regular_(regular)
{
}

OutputFile::~OutputFile()
{
    if (fd_ >= 0) ::close(fd_);
}

bool OutputFile::Fail(int error)
{
    if (error_.empty()) {
        error_ = "cannot write " + path_ + ": " + WriteFailureReason(error);
        readerGone_ = error == EPIPE;
    }
    // Whatever part of the last piece got in is cut off again.
    if (regular_) (void)::ftruncate(fd_, static_cast<off_t>(size_));
    return false;
}

bool OutputFile::Append(std::span<const std::uint8_t> bytes)
{
    if (fd_ < 0 || Failed()) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd_, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return Fail(errno);
            if (!WaitForReader()) {
                error_ = "cannot write " + path_ +
                         ": the run was stopped while its reader was not reading";
                cutShort_ = true;
                return false;
            }
            continue;
        }
        done += static_cast<size_t>(wrote);
    }
    size_ += bytes.size();
    return true;
}

bool OutputFile::WaitForReader()
{
    std::optional<std::chrono::steady_clock::time_point> giveUpAt;
    for (;;) {
        if (giveUpWaits != nullptr && giveUpWaits()) {
            const auto now = std::chrono::steady_clock::now();
            if (!giveUpAt) giveUpAt = now + kGraceAfterStop;
            if (now >= *giveUpAt) return false;
        }
        pollfd ready{fd_, POLLOUT, 0};
        const int polled = ::poll(&ready, 1, kWaitSliceMs);
        // Ready, an error or a hang-up: the next write says which. A signal: look again.
        if (polled > 0 || (polled < 0 && errno != EINTR)) return true;
    }
}

bool OutputFile::WriteAt(std::uint64_t offset, std::span<const std::uint8_t> bytes)
{
    // Allowed after a failed append too: a header can still be brought in line with the
    // data that did get in.
    if (fd_ < 0 || !regular_) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                                       static_cast<off_t>(offset + done));
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return Fail(errno);
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

bool OutputFile::Close()
{
    if (fd_ < 0) return !Failed();
    if (!Failed() && regular_ && ::fsync(fd_) != 0 && errno != EINVAL) Fail(errno);
    const int closed = ::close(fd_);
    const int error = errno;
    fd_ = -1;
    if (closed != 0 && error != EINTR && error_.empty()) {
        error_ = "cannot write " + path_ + ": " + std::strerror(error);
    }
    return !Failed();
}

}  // namespace io
