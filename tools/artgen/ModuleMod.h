// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Our writer for ProTracker modules: four channels, "M.K.", up to 31 signed 8-bit
// samples, notes over the standard three octaves of periods.
#include <cstdint>
#include <vector>

#include "SongScore.h"

namespace audio {

// The Amiga's sample clock (PAL): a note of period P plays samples at this / P per second.
constexpr double kAmigaClock = 3546895.0;

// The playback rate of tracker note `index` (0 = C-1 .. 35 = B-3) without finetune.
double ModNoteRate(int index);

// Encodes the score; the start speed and tempo go into the first row played. Throws
// std::invalid_argument with a one-line reason for anything the format cannot hold.
std::vector<uint8_t> EncodeMod(const Score& score);

}  // namespace audio
