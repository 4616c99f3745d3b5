// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Seeded noise and random numbers of our own, so every run draws the same pixels on
// every standard library (the std distributions differ between implementations).
#include <cstdint>
#include <random>

#include "Math.h"

uint32_t HashInts(int x, int y, uint32_t seed);
// 0..1 from a lattice point.
float HashUnit(int x, int y, uint32_t seed);
// Smooth value noise in 0..1.
float ValueNoise(Vec2 p, uint32_t seed);
// Fractal sum of `octaves` value noises, in 0..1.
float Fbm(Vec2 p, uint32_t seed, int octaves = 4);

class Rng {
public:
    explicit Rng(uint32_t seed) : engine_(seed) {}
    // 0 <= value < 1.
    float Unit() { return static_cast<float>(engine_() >> 8) * (1.0f / 16777216.0f); }
    float Range(float lo, float hi) { return lo + (hi - lo) * Unit(); }
    int Below(int n) { return static_cast<int>(engine_() % static_cast<uint32_t>(n)); }

private:
    std::mt19937 engine_;
};
