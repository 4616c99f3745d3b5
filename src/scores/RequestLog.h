// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The server's log of requests: one line each (address, method, path, status, size),
// never a name, a query or a body. Whatever a client sent is escaped, so that no request
// can write a line of its own or a terminal's control sequence into the log.
#include <cstddef>
#include <string>
#include <string_view>

namespace scores {

// Printable ASCII stays; a backslash, a space and every other byte become \xNN.
std::string EscapeForLog(std::string_view text);

std::string RequestLogLine(std::string_view address, std::string_view method, std::string_view path,
                           int status, size_t bytes);

// Writes the line to stderr with one call, so lines from several threads never mix.
void WriteLogLine(const std::string& line);

}  // namespace scores
