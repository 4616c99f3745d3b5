// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A short note for the player ("Screenshot saved to ..."), shown over the picture for a
// few seconds on the real clock and then gone by itself.
#include <string>

namespace cdx {

void ShowNote(std::string text);
// The note to show now, or "" once it has had its time.
std::string CurrentNote();

}  // namespace cdx
