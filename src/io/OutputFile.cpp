// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "io/OutputFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "io/FileReader.h"

namespace io {

std::unique_ptr<OutputFile> OutputFile::Create(const std::string& path, bool seekable,
                                               std::string& error)
{
    // Not truncated on open: what it is must be known before anything of it is touched.
    // Non-blocking, so a FIFO without a reader is refused instead of hanging us.
    const int fd =
        ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY, 0666);
    if (fd < 0) {
        error = "cannot write " + path + ": " +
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
    if (regular && ::ftruncate(fd, 0) != 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ::close(fd);
        return nullptr;
    }
    // From here writes may wait for a slow reader: the run's output is complete or failed.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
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
    if (error_.empty()) error_ = "cannot write " + path_ + ": " + std::strerror(error);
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
            return Fail(errno);
        }
        done += static_cast<size_t>(wrote);
    }
    size_ += bytes.size();
    return true;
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
