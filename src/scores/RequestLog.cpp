// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/RequestLog.h"

#include <unistd.h>

#include <cerrno>

namespace scores {

std::string EscapeForLog(std::string_view text)
{
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 0x20 && byte < 0x7f && c != '\\') {
            out += c;
        } else {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        }
    }
    return out;
}

std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           int status, size_t bytes)
{
    // A path is cut short: a line stays a line, not a copy of a 16 KiB header.
    constexpr size_t kMaxPath = 512;
    std::string line = EscapeForLog(address.empty() ? "-" : address);
    line += ' ';
    line += method.empty() ? "-" : EscapeForLog(method);
    line += ' ';
    line += path.empty() ? "-" : EscapeForLog(path.substr(0, kMaxPath));
    if (path.size() > kMaxPath) line += "...";
    line += ' ' + std::to_string(status) + ' ' + std::to_string(bytes) + '\n';
    return line;
}

void WriteLogLine(const std::string& line)
{
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(2, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // a log that cannot be written is not worth a request
        done += static_cast<size_t>(n);
    }
}

}  // namespace scores
