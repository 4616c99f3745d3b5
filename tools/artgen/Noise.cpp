// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Noise.h"

#include <cmath>

// Builds repeatable noise from a seed and integer coordinates, with no stored state. HashInts
// scrambles the three into 32 bits, HashUnit scales that to a fraction, ValueNoise blends the
// fractions at a cell's four corners, and Fbm sums ever finer, weaker layers of it.
uint32_t HashInts(int x, int y, uint32_t seed)
{
    uint32_t h = seed * 0x9E3779B9u;
    h ^= static_cast<uint32_t>(x) * 0x85EBCA6Bu;
    h = (h << 13) | (h >> 19);
    h ^= static_cast<uint32_t>(y) * 0xC2B2AE35u;
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    h *= 0x846CA68Bu;
    h ^= h >> 16;
    return h;
}

float HashUnit(int x, int y, uint32_t seed)
{
    // A float holds the remaining 24 bits exactly, so the result never rounds up to 1.
    return static_cast<float>(HashInts(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise(Vec2 p, uint32_t seed)
{
    float fx = std::floor(p.x);
    float fy = std::floor(p.y);
    // Floor, not truncation, keeps cells even below zero: -0.3 lies in cell -1 at 0.7.
    int ix = static_cast<int>(fx);
    int iy = static_cast<int>(fy);
    float tx = p.x - fx;
    float ty = p.y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    float a = HashUnit(ix, iy, seed);
    float b = HashUnit(ix + 1, iy, seed);
    float c = HashUnit(ix, iy + 1, seed);
    float d = HashUnit(ix + 1, iy + 1, seed);
    return Mix(Mix(a, b, tx), Mix(c, d, tx), ty);
}

float Fbm(Vec2 p, uint32_t seed, int octaves)
{
    float sum = 0;
    float weight = 0.5f;
    float total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += ValueNoise(p, seed + i * 101u) * weight;
        total += weight;
        weight *= 0.5f;
        p = p * 2.03f + Vec2{17.1f, 9.3f};
    }
    // Four octaves weigh 0.9375 together, so dividing restores the full range. It needs at least
    // one octave.
    return sum / total;
}
