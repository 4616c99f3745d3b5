// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "io/ReplaceFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#include "io/FileReader.h"
#include "io/FileSizeLimit.h"

namespace io {
namespace {

constexpr int kMaxLinks = 40;
constexpr std::string_view kTempMark = ".tmp-";
constexpr size_t kTempRandomChars = 6;  // what mkstemp fills in

bool IsFolderProblem(int error) { return error == EACCES || error == EPERM || error == EROFS; }

std::string Reason(int error) { return WriteFailureReason(error); }

bool WriteAll(int fd, std::span<const std::uint8_t> bytes, int& error)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (wrote < 0) {
            if (errno == EINTR) continue;
            error = errno;
            return false;
        }
        done += static_cast<size_t>(wrote);
    }
    return true;
}

// Once the rename is done, the folder's entry must reach the disk too.
void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// A temporary file beside `target`, made and locked (see RemoveStaleTemporaries); -1
// with errno set when none can be made.
int MakeLockedTemporary(const std::string& target, std::string& temp)
{
    for (int tries = 0;; ++tries) {
        temp = target + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
        const int fd = ::mkstemp(temp.data());
        if (fd < 0) return -1;
        // A file system without locks has no start-up that honours them either.
        if (::flock(fd, LOCK_EX) != 0) return fd;
        struct stat info {};
        if (::fstat(fd, &info) != 0 || info.st_nlink > 0 || tries == 10) return fd;
        // Another game's start-up took it for a killed save's between its making and
        // our lock, and removed it: make another.
        ::close(fd);
    }
}

mode_t NewFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

std::string FolderOf(const std::string& path)
{
    const std::string parent = std::filesystem::path(path).parent_path().string();
    return parent.empty() ? "." : parent;
}

std::string FollowLinks(const std::string& path)
{
    std::string at = path;
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat info {};
        if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return at;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(at.c_str(), target, sizeof target - 1);
        if (length <= 0) return at;
        const std::string link(target, static_cast<size_t>(length));
        at = link.front() == '/' ? link : (std::filesystem::path(FolderOf(at)) / link).string();
    }
    return at;  // a loop: opening it reports ELOOP
}

bool IsTemporaryOf(const std::string& fileName, const std::string& candidate)
{
    const std::string prefix = fileName + std::string(kTempMark);
    if (candidate.size() != prefix.size() + kTempRandomChars || !candidate.starts_with(prefix)) {
        return false;
    }
    for (size_t i = prefix.size(); i < candidate.size(); ++i) {
        const char c = candidate[i];
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

std::string ReplaceFile(const std::string& target, std::span<const std::uint8_t> bytes, mode_t mode,
                        const Ownership* owner)
{
    const std::string folder = FolderOf(target);
    std::string temp = target + std::string(kTempMark) + std::string(kTempRandomChars, 'X');
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        const int error = errno;
        if (IsFolderProblem(error)) {
            return "its folder " + folder + " does not let a new file be made beside it (" +
                   Reason(error) + ")";
        }
        return Reason(error);
    }
    auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temp.c_str());
        return Reason(error);
    };
    int error = 0;
    if (::fchmod(fd, mode & 07777) != 0) return fail(errno);
    if (owner != nullptr && ::geteuid() == 0) (void)::fchown(fd, owner->uid, owner->gid);
    if (!WriteAll(fd, bytes, error)) return fail(error);
    if (::fsync(fd) != 0) return fail(errno);
    if (::close(fd) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return Reason(error);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        error = errno;
        ::unlink(temp.c_str());
        return Reason(error);
    }
    SyncFolder(folder);
    return "";
}

std::string CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes, bool& taken,
                          std::optional<mode_t> mode)
{
    taken = false;
    auto fail = [&](int error) { return "cannot write " + path + ": " + Reason(error); };
    std::string temp;
    const int fd = MakeLockedTemporary(path, temp);
    if (fd < 0) return fail(errno);
    // Whatever happens below, the temporary goes, and with it the lock.
    struct Tidy {
        int fd;
        const std::string& temp;
        ~Tidy()
        {
            ::unlink(temp.c_str());
            ::close(fd);
        }
    } tidy{fd, temp};
    int error = 0;
    if (::fchmod(fd, mode.value_or(NewFileMode())) != 0 || !WriteAll(fd, bytes, error) ||
        ::fsync(fd) != 0) {
        return fail(error != 0 ? error : errno);
    }
    // A hard link is made whole and only where nothing is: the picture appears complete
    // or not at all, and two games never take one name.
    if (::link(temp.c_str(), path.c_str()) == 0) {
        SyncFolder(FolderOf(path));
        return "";
    }
    if (errno == EEXIST) {
        taken = true;
        return "";
    }
    if (errno != EPERM && errno != EOPNOTSUPP && errno != EMLINK) return fail(errno);
    // A file system without hard links: the name is taken exclusively, then the
    // whole picture renamed over our own empty file.
    const int reserved = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (reserved < 0) {
        if (errno == EEXIST) {
            taken = true;
            return "";
        }
        return fail(errno);
    }
    ::close(reserved);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        error = errno;
        ::unlink(path.c_str());
        return fail(error);
    }
    SyncFolder(FolderOf(path));
    return "";
}

void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& isOurs)
{
    std::error_code failed;
    for (std::filesystem::directory_iterator it(folder, failed), end; !failed && it != end;
         it.increment(failed)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(kTempMark);
        if (mark == std::string::npos || mark == 0 || !IsTemporaryOf(name.substr(0, mark), name) ||
            !isOurs(name.substr(0, mark))) {
            continue;
        }
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0) continue;
        struct stat held {};
        struct stat now {};
        // Only our own regular files that no running save holds, and still at that name.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstat(fd, &held) == 0 &&
            S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::lstat(path.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
            now.st_ino == held.st_ino) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
}

std::string WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes)
{
    const std::string target = FollowLinks(path);
    struct stat info {};
    mode_t mode = 0666;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) {
            return "cannot write " + path + ": not a regular file (" +
                   DescribeFileType(info.st_mode) + ")";
        }
        mode = info.st_mode;
    } else if (errno != ENOENT) {
        return "cannot write " + path + ": " + Reason(errno);
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    const std::string error = ReplaceFile(target, bytes, mode);
    return error.empty() ? "" : "cannot write " + path + ": " + error;
}

}  // namespace io
