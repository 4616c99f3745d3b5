// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Random.h"

#include <random>

namespace {

// One engine for the whole game. A fixed standard algorithm, so a seed gives the same
// sequence with every compiler and library.
std::mt19937& Engine()
{
    static std::mt19937 engine;
    return engine;
}

}  // namespace

void Randomize(uint32_t seed) { Engine().seed(seed); }

int32_t Random()
{
    // 31 bits are left after the shift: never negative, always below 2^31.
    return static_cast<int32_t>(Engine()() >> 1);
}
