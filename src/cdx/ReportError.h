// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Start-up error report: a one-line message on stderr, an error box where a display
// exists, and a quit request with a failing exit code.
#include <string>
#include <vector>

class CDXScreen;

// Several failures at once: a line each on stderr, and one box listing them all.
void ReportErrors(CDXScreen* screen, const std::vector<std::string>& messages);

void ReportError(CDXScreen* screen, const char* format, ...) __attribute__((format(printf, 2, 3)));
