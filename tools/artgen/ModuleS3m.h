// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Our writer for ScreamTracker 3 modules: up to 16 channels with their own panning,
// 16-bit samples tuned by their own middle-C rate, notes over eight octaves.
#include <cstdint>
#include <vector>

#include "SongScore.h"

namespace audio {

// Encodes the score. Throws std::invalid_argument with a one-line reason for anything
// the format cannot hold.
std::vector<uint8_t> EncodeS3m(const Score& score);

}  // namespace audio
