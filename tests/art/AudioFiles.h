// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The generated songs and sounds of art/, and small measurements of what they play.
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/Files.h"

namespace audio_test {

using Bytes = std::vector<std::uint8_t>;

// The path of a file in the build's art/ folder.
std::string ArtPath(const std::string& name);
// A whole file; fails the current test (and returns nothing) when it cannot be read.

struct ModuleDeleter {
    void operator()(openmpt_module* module) const { openmpt_module_destroy(module); }
};
using Module = std::unique_ptr<openmpt_module, ModuleDeleter>;

// The module as libopenmpt reads it; null when it does not load.
Module LoadModule(const Bytes& bytes);
std::string Metadata(openmpt_module* module, const char* key);

// `seconds` of mono float samples from the current position.
std::vector<float> RenderMono(openmpt_module* module, int rate, double seconds);

double Peak(const std::vector<float>& pcm, std::size_t begin = 0, std::size_t end = SIZE_MAX);
// Root mean square in dB below full scale.
double RmsDb(const std::vector<float>& pcm, std::size_t begin = 0, std::size_t end = SIZE_MAX);

// Share of the energy on each of the twelve pitch classes (0 = C), measured on every
// semitone from A2 to A6.
std::vector<double> PitchClassShares(const std::vector<float>& pcm, int rate);

// Crossings of zero per second: a rough brightness.
double ZeroCrossingRate(const std::vector<float>& pcm, int rate, std::size_t begin,
                        std::size_t end);

}  // namespace audio_test
