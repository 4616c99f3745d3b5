// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The one way the program reads an outside file whole: opened without blocking (a FIFO
// in its place cannot hang us), checked to be a regular file on the open descriptor,
// and refused past a size limit before anything is read.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace io {

enum class ReadProblem {
    None,
    Missing,     // no such file (or a folder on the way is missing)
    NotRegular,  // a folder, FIFO, device or socket
    TooLarge,
    Unreadable,  // no permission, an I/O error, out of memory
};

struct ReadFailure {
    ReadProblem problem = ReadProblem::None;
    std::string reason;   // short, without the file's name: "not a regular file (a FIFO)"
    std::string message;  // one line naming the file: "art/x.bmp: not a regular file (a FIFO)"
};

// The file's bytes, or nullopt with `failure` filled in.
std::optional<std::vector<std::uint8_t>> ReadWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes,
                                                       ReadFailure& failure);

// The same for a descriptor the caller opened (and keeps), read from its current offset;
// `name` goes into the message.
std::optional<std::vector<std::uint8_t>> ReadWholeDescriptor(int fd, const std::string& name,
                                                             std::uint64_t maxBytes,
                                                             ReadFailure& failure);

// "a FIFO", "a directory", ... for a file type from stat.
const char* DescribeFileType(unsigned mode);

}  // namespace io
