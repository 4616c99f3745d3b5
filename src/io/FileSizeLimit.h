// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The file-size limit a process can be started under (`ulimit -f`). By default the kernel
// ends a process with SIGXFSZ at the write that meets it, before the program can save or
// say anything; the program's entry makes such a write fail instead (EFBIG), so it is a
// failed output like a full disk: said in one line, the file cut back to what is whole.
#include <string>

namespace io {

// Catches SIGXFSZ (a handler that does nothing, which a program we start does not
// inherit, as it would an ignored signal): the write fails with EFBIG.
void FailWritesPastTheSizeLimit();

// Under a limit of 0 no byte can be written to any file: an output is refused before an
// old file of its name is emptied.
bool NoFileCanGrow();

// Why a write failed, as said after "cannot write FILE: ".
std::string WriteFailureReason(int error);

}  // namespace io
