// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Start-up error report: a one-line message on stderr, an error box where a display
// exists, and a quit request with a failing exit code.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class CDXScreen;

// Several failures at once: a line each on stderr, and one box listing them all.
void ReportErrors(CDXScreen* screen, const std::vector<std::string>& messages);

void ReportError(CDXScreen* screen, const char* format, ...) __attribute__((format(printf, 2, 3)));

// A box's text does not wrap by itself: `line` broken at spaces into lines of at most
// `width` characters (a longer word is cut), joined by '\n' with none at the end.
inline constexpr size_t kBoxLineWidth = 72;
std::string WrapForBox(std::string_view line, size_t width = kBoxLineWidth);
