// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "io/FileReader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

namespace io {
namespace {

// Closes the descriptor on every way out.
class Descriptor {
public:
    // Takes over the descriptor, which may be negative when the open failed.
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    // A copy would close the same descriptor twice.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// Fills every field of `failure` and returns nullopt, so a caller can report and leave in one
// statement. The message is built from failure.reason because the parameter has been moved from by
// then.
std::nullopt_t Fail(ReadFailure& failure, const std::string& name, ReadProblem problem,
                    std::string reason)
{
    failure.problem = problem;
    failure.reason = std::move(reason);
    failure.message = name + ": " + failure.reason;
    return std::nullopt;
}

std::string TooLargeReason(std::uint64_t size, std::uint64_t maxBytes)
{
    return "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(maxBytes) +
           ")";
}

}  // namespace

// Only the type bits count; permissions are masked off, so 0100644 gives "a regular file".
const char* DescribeFileType(unsigned mode)
{
    switch (mode & S_IFMT) {
        case S_IFDIR:
            return "a directory";
        case S_IFIFO:
            return "a FIFO";
        case S_IFCHR:
            return "a character device";
        case S_IFBLK:
            return "a block device";
        case S_IFSOCK:
            return "a socket";
        case S_IFLNK:
            return "a symbolic link";
        case S_IFREG:
            return "a regular file";
        default:
            return "not a file";
    }
}

// Only opens the path; the type check, size limit and reading are left to ReadWholeDescriptor. The
// descriptor stays open until that call has returned.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes, ReadFailure& failure)
{
    // O_NOCTTY: a terminal at the path must not become ours on the way to being refused.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.get() < 0) {
        // Saved at once, since later library calls may overwrite errno.
        const int error = errno;
        // ENXIO is what opening a socket by its path gives on Linux, so it counts as a wrong file
        // type rather than as an unreadable file.
        return Fail(failure, path,
                    error == ENOENT || error == ENOTDIR ? ReadProblem::Missing
                    : error == ENXIO                    ? ReadProblem::NotRegular
                                                        : ReadProblem::Unreadable,
                    error == ENXIO ? "not a regular file" : std::strerror(error));
    }
    return ReadWholeDescriptor(file.get(), path, maxBytes, failure);
}

std::optional<std::vector<std::uint8_t>> ReadWholeDescriptor(int fd, const std::string& name,
                                                             std::uint64_t maxBytes,
                                                             ReadFailure& failure)
{
    // Clears what an earlier call may have left, so after a success the problem reads None.
    failure = {};
    struct stat info {};
    // Asking the descriptor, not the path, means the file checked is the one read, even if the
    // name is given to another file meanwhile.
    if (::fstat(fd, &info) != 0) {
        return Fail(failure, name, ReadProblem::Unreadable, std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) {
        return Fail(failure, name, ReadProblem::NotRegular,
                    std::string("not a regular file (") + DescribeFileType(info.st_mode) + ")");
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    // A file of exactly maxBytes is accepted.
    if (size > maxBytes)
        return Fail(failure, name, ReadProblem::TooLarge, TooLargeReason(size, maxBytes));

    try {
        // One byte of room past the size taken: a file that grows after the check is
        // still caught at the limit.
        std::vector<std::uint8_t> bytes(static_cast<size_t>(size) + 1);
        size_t done = 0;
        while (true) {
            // A full buffer must grow before the next read, because a read of zero bytes returns 0
            // and would pass for the end of the file. With a limit of 10000 and a file first seen
            // at 100 bytes, the buffer goes from 101 to 4298 to 10001; filling that last one
            // proves the file is over the limit.
            if (done == bytes.size()) {
                if (done > maxBytes) {
                    return Fail(failure, name, ReadProblem::TooLarge,
                                TooLargeReason(done, maxBytes));
                }
                bytes.resize(std::min<std::uint64_t>(maxBytes + 1, done * 2 + 4096));
            }
            const ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
            if (got < 0) {
                // A signal arrived before any byte was read, so the same read is tried again.
                if (errno == EINTR) continue;
                return Fail(failure, name, ReadProblem::Unreadable, std::strerror(errno));
            }
            if (got == 0) break;  // a file that shrank while we read gives what is there
            done += static_cast<size_t>(got);
        }
        if (done > maxBytes) {
            return Fail(failure, name, ReadProblem::TooLarge, TooLargeReason(done, maxBytes));
        }
        // Drops the spare room. An empty file ends up as an empty vector, which is distinct from
        // the nullopt of a failure.
        bytes.resize(done);
        return bytes;
    } catch (const std::bad_alloc&) {
        // Also reached when growing the buffer fails; the size named is the one fstat gave, not
        // the grown one.
        return Fail(failure, name, ReadProblem::Unreadable,
                    "out of memory reading " + std::to_string(size) + " bytes");
    }
}

}  // namespace io
