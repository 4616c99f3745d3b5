// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// `korvald-scores verify FILE`: one recording checked offline, as the server checks it.
#include <string>

namespace scores {

// Prints "game N: score S at frame F" for every game over of the recording (N from 1)
// and returns 0; says on one line why it cannot, or that no game ended, and returns 1.
int RunVerifyCommand(const std::string& path);

}  // namespace scores
