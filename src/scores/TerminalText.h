// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Text a player or an operator chose, made safe to print on an operator's terminal: a
// name stays readable in any script, but nothing in it can move the cursor, start a
// control sequence, turn the line's direction or make a line of its own.
#include <string>
#include <string_view>

namespace scores {

// Valid UTF-8 stays as it is, except the control characters (C0, DEL, C1), the line and
// paragraph separators and the marks that turn the text's direction, which become
// \u{XXXX} (\xNN below 0x80); a byte that is not UTF-8 becomes \xNN and a backslash \\.
std::string EscapeForTerminal(std::string_view text);

}  // namespace scores
