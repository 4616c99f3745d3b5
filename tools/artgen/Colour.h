// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Colours while drawing: floats in 0..1, with premultiplied alpha where alpha is kept.
#include <cstdint>
#include <initializer_list>

#include "Math.h"

struct Rgb {
    float r = 0;
    float g = 0;
    float b = 0;
};

// Premultiplied: r, g and b are already scaled by a.
struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

constexpr Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
constexpr Rgb operator*(Rgb c, float s) { return {c.r * s, c.g * s, c.b * s}; }
constexpr Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
constexpr Rgb Mix(Rgb a, Rgb b, float t)
{
    return {Mix(a.r, b.r, t), Mix(a.g, b.g, t), Mix(a.b, b.b, t)};
}
constexpr Rgb Hex(uint32_t rgb)
{
    return {((rgb >> 16) & 0xFF) / 255.0f, ((rgb >> 8) & 0xFF) / 255.0f, (rgb & 0xFF) / 255.0f};
}
constexpr Rgba Premultiply(Rgb c, float a) { return {c.r * a, c.g * a, c.b * a, a}; }

struct ColourStop {
    float at;
    Rgb colour;
};

// Piecewise linear colour ramp; `stops` sorted by `at`, clamped at both ends.
inline Rgb Ramp(std::initializer_list<ColourStop> stops, float t)
{
    const ColourStop* prev = stops.begin();
    if (t <= prev->at) return prev->colour;
    for (const ColourStop* s = stops.begin() + 1; s != stops.end(); ++s) {
        if (t <= s->at) return Mix(prev->colour, s->colour, (t - prev->at) / (s->at - prev->at));
        prev = s;
    }
    return prev->colour;
}
