// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// SIGTERM, SIGINT and SIGHUP ask the program to close, exactly as the window's close
// box does: the handler only sets a flag, and the message step turns it into a close
// request, so the high score is saved and the program ends as a close ends it. The run
// then exits with 128 + the signal's number, as a shell expects of a stopped program.
namespace cdx {

// Installs the handlers (before the display starts, so SDL keeps its own off them), and
// ignores SIGPIPE: a write to a pipe nobody reads any more fails (EPIPE) and is handled
// as a failed output, instead of ending the program before it saves.
void CatchStopSignals();
// A stop signal came and no message step has handled it yet.
bool StopRequested();
// The same, and marks it handled.
bool TakeStopRequest();
// The first stop signal that came (its number), even once handled; 0 when none did.
int StopSignalNumber();

}  // namespace cdx
