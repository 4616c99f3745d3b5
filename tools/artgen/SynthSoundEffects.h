// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The game's two one-shot sounds, synthesized as mono samples in -1..1.
#include <vector>

namespace audio {

// A missile leaving the gun: a rising hiss and tone, about 0.3 s.
std::vector<float> MakeMissileLaunch(int sampleRate);
// An explosion: a thump, then noise under a falling low-pass with crackle, about 1.1 s.
std::vector<float> MakeExplosion(int sampleRate);

}  // namespace audio
