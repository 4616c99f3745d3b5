// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The shortest text that reads back to the same 32-bit float, written as std::to_chars
// writes it (fixed or scientific, whichever is shorter). For standard libraries that have
// no to_chars for floats (the browser build's).
#include <string>

std::string ShortestFloatText(float value);
