// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The simulation's version: what a recording plays into. Change it whenever a change
// could make the same seed and keys give another game (the rules, the pictures' sizes,
// the random generator, anything the frame loop reads). The score server refuses
// recordings made with another version; a test ties it to the frame-hash digest so a
// changed picture cannot slip by with the old version.
inline constexpr const char* kSimulationVersion = "s1-e0abe28d";
