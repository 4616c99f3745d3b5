// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Writing a file so that it is always either its old self or its new self: the new bytes
// go to a temporary file in the same folder, reach the disk, and are renamed over the
// old name; the folder is synced after. A link at the path stays a link: its target is
// the file replaced. Nothing that is not a regular file is ever replaced.
#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

namespace io {

// The file a chain of symbolic links at `path` ends in (`path` itself when it is no
// link). A dangling link gives the path its target would have.
std::string FollowLinks(const std::string& path);

// The folder a file lives in, "." for a bare name.
std::string FolderOf(const std::string& path);

// Temporary files are named "<file>.tmp-XXXXXX", beside the file.
bool IsTemporaryOf(const std::string& fileName, const std::string& candidate);

// Replaces the file at `target` (no link; see FollowLinks) by `bytes`, with permission
// bits `mode` (and the old owner when `owner` is set and we may). Empty string on
// success, else the reason without the file's name; nothing is left behind on failure.
struct Ownership {
    uid_t uid;
    gid_t gid;
};
std::string ReplaceFile(const std::string& target, std::span<const std::uint8_t> bytes, mode_t mode,
                        const Ownership* owner = nullptr);

// Writes `bytes` as a new file at `path` (mode 0666 less the umask, or `mode` when
// given): whole or not at all, and never over anything already there (a file, a link,
// even a dangling one). When the name is taken, `taken` is set and nothing is written.
// Empty string on success or when taken, else one line naming the file.
std::string CreateNewFile(const std::string& path, std::span<const std::uint8_t> bytes, bool& taken,
                          std::optional<mode_t> mode = std::nullopt);

// Removes from `folder` the temporary files that saves killed before they finished left
// behind: "<name>.tmp-XXXXXX" where `isOurs(name)` holds, regular files of this user
// that no save running now holds (a save in progress keeps a lock on its temporary).
void RemoveStaleTemporaries(const std::string& folder,
                            const std::function<bool(const std::string&)>& isOurs);

// ReplaceFile for an output the run makes (--shot pictures): the path may name nothing yet or
// a regular file (a link is followed); anything else is refused. Empty string on
// success, else one line naming the file.
std::string WriteNewFile(const std::string& path, std::span<const std::uint8_t> bytes);

}  // namespace io
