// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A strict reader for the one kind of WAV file the game plays: RIFF/WAVE holding PCM
// samples of 8 bits (unsigned) or 16 bits (signed), mono or stereo, at any rate.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "sound/Pcm.h"

namespace sound {

// Decodes `bytes`. Anything malformed or unsupported gives nullopt and a one-line reason
// in `error`; the reader never looks outside `bytes`. A data chunk cut short by the end
// of the file is used as far as it goes.
std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace sound
