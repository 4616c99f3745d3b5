// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
#include <string>

// The metrics page as the Prometheus client library reads it (Debian's, for Debian's
// python): one line a sample, "TYPE name{labels} value", labels sorted by the parser.
// A page it cannot read fails the test that asked.
std::string ParsedByPrometheus(const std::string& text);
