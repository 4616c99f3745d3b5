// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// SIGTERM, SIGINT and SIGHUP ask the program to close, exactly as the window's close
// box does: the handler only sets a flag, and the message step turns it into a close
// request, so the high score is saved and the program ends as a close ends it.
namespace cdx {

// Installs the handlers (before the display starts, so SDL keeps its own off them).
void CatchStopSignals();
// A stop signal came and no message step has handled it yet.
bool StopRequested();
// The same, and marks it handled.
bool TakeStopRequest();

}  // namespace cdx
