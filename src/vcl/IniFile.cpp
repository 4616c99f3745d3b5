// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "vcl/IniFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "io/FileReader.h"
#include "io/ReplaceFile.h"
#include "vcl/IniText.h"

namespace {

// How long a save waits for another game's save to finish.
constexpr auto kLockPatience = std::chrono::seconds(3);

std::string_view AsText(const std::vector<uint8_t>& bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The settings file opened and locked against other games' saves. The lock is taken on
// the file the path names at the moment it is held: a save that renamed a new file into
// place in between is noticed and the lock taken again on the new one.
class LockedSettings {
public:
    ~LockedSettings()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    LockedSettings(const LockedSettings&) = delete;
    LockedSettings& operator=(const LockedSettings&) = delete;
    LockedSettings() = default;

    // Empty string once locked, else the reason. With `create`, a missing file is made
    // (empty) so there is something to lock.
    std::string Open(const std::string& target, bool create)
    {
        const auto giveUp = std::chrono::steady_clock::now() + kLockPatience;
        while (true) {
            struct stat before {};
            if (::stat(target.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
                return std::string("not a regular file (") + io::DescribeFileType(before.st_mode) +
                       ")";
            }
            fd_ = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
            if (fd_ < 0 && errno == ENOENT) {
                if (!create) return "missing";
                fd_ = ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_CREAT | O_EXCL, 0666);
                if (fd_ < 0 && errno == EEXIST) continue;
                if (fd_ < 0) {
                    const int error = errno;
                    if (error == EACCES || error == EPERM || error == EROFS) {
                        return "its folder " + io::FolderOf(target) +
                               " does not let the file be made (" + std::strerror(error) + ")";
                    }
                    return std::strerror(error);
                }
                created_ = true;
            }
            if (fd_ < 0) return std::strerror(errno);
            while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
                if (errno != EWOULDBLOCK && errno != EINTR) return std::strerror(errno);
                if (std::chrono::steady_clock::now() > giveUp) {
                    return "another program holds its lock";
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            struct stat held {};
            struct stat now {};
            if (::fstat(fd_, &held) != 0) return std::strerror(errno);
            if (::stat(target.c_str(), &now) == 0 && now.st_dev == held.st_dev &&
                now.st_ino == held.st_ino) {
                info_ = held;
                return "";
            }
            // Replaced (or removed) while we waited: lock what is there now.
            ::close(fd_);
            fd_ = -1;
            created_ = false;
        }
    }

    int Fd() const { return fd_; }
    const struct stat& Info() const { return info_; }
    bool Created() const { return created_; }

private:
    int fd_ = -1;
    bool created_ = false;
    struct stat info_ {};
};

}  // namespace

int TIniFile::ReadInteger(const std::string& section, const std::string& key, int fallback) const
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path_, ini::kMaxReadBytes, failure);
    if (!bytes) return fallback;
    return ini::ReadInteger(AsText(*bytes), section, key).value_or(fallback);
}

std::string TIniFile::ReadString(const std::string& section, const std::string& key,
                                 const std::string& fallback) const
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path_, ini::kMaxBytes, failure);
    if (!bytes) return fallback;
    return ini::ReadString(AsText(*bytes), section, key).value_or(fallback);
}

template <class EditFn>
std::string TIniFile::Update(const EditFn& edit) const
{
    auto fail = [&](const std::string& reason) { return "cannot write " + path_ + ": " + reason; };
    const std::string target = io::FollowLinks(path_);
    LockedSettings file;
    if (const std::string error = file.Open(target, true); !error.empty()) return fail(error);

    // A file we made only to lock it goes again if nothing could be saved in it.
    auto failAndTidy = [&](const std::string& reason) {
        if (file.Created()) ::unlink(target.c_str());
        return fail(reason);
    };
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeDescriptor(file.Fd(), path_, ini::kMaxReadBytes, failure);
    if (!bytes) return failAndTidy(failure.reason);
    const ini::Edit change = edit(AsText(*bytes));
    if (!change.error.empty()) return failAndTidy(change.error);
    if (!change.changed && !file.Created()) return "";

    const io::Ownership owner{file.Info().st_uid, file.Info().st_gid};
    const std::string error = io::ReplaceFile(
        target, {reinterpret_cast<const uint8_t*>(change.text.data()), change.text.size()},
        file.Info().st_mode, &owner);
    return error.empty() ? "" : failAndTidy(error);
}

std::string TIniFile::WriteInteger(const std::string& section, const std::string& key,
                                   int value) const
{
    return Update(
        [&](std::string_view text) { return ini::WithInteger(text, section, key, value); });
}

std::string TIniFile::WriteIntegers(const std::string& section,
                                    std::span<const ini::Entry> entries) const
{
    return Update([&](std::string_view text) { return ini::WithIntegers(text, section, entries); });
}

std::string TIniFile::WriteLargerInteger(const std::string& section, const std::string& key,
                                         int value) const
{
    return Update(
        [&](std::string_view text) { return ini::WithLargerInteger(text, section, key, value); });
}

void TIniFile::RemoveStaleTemporaries() const
{
    const std::string target = io::FollowLinks(path_);
    // Under the lock, so that no save of another game running now loses its file.
    LockedSettings file;
    // With no file there is no save running either (a save makes the file first).
    if (const std::string error = file.Open(target, false); !error.empty() && error != "missing") {
        return;
    }
    const std::string name = std::filesystem::path(target).filename().string();
    try {
        for (const auto& entry : std::filesystem::directory_iterator(io::FolderOf(target))) {
            const std::string candidate = entry.path().filename().string();
            struct stat info {};
            if (!io::IsTemporaryOf(name, candidate) || ::lstat(entry.path().c_str(), &info) != 0) {
                continue;
            }
            // Only our own: regular files of this user.
            if (S_ISREG(info.st_mode) && info.st_uid == ::geteuid()) ::unlink(entry.path().c_str());
        }
    } catch (const std::filesystem::filesystem_error&) {
        // A folder we cannot list has nothing of ours to tidy.
    }
}
