// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Standard input, output and error, as the program is started. One started with any of
// them closed (`2>&-`) would hand that number to the next file it opens: the window
// system's connection, say, which every message written to standard error would then
// corrupt. So the program's entry opens the closed ones on /dev/null before anything else
// opens a file, and what is written there goes nowhere.

namespace io {

void OpenClosedStandardStreams();

}  // namespace io
