// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The game's one random generator: a fixed algorithm, so a seed means the same game
// on every machine.
#include <cstdint>

void Randomize(uint32_t seed);
// A non-negative number below 2^31.
int32_t Random();
