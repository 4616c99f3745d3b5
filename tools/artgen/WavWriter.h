// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// 16-bit mono PCM WAV files.
#include <cstdint>
#include <span>
#include <vector>

namespace audio {

// The whole file: RIFF header, format chunk and data. Values outside -1..1 are clipped.
std::vector<uint8_t> EncodeWavMono16(std::span<const float> pcm, int sampleRate);

}  // namespace audio
