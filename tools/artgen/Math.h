// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Small vector and interpolation helpers shared by every drawing routine.
#include <algorithm>
#include <cmath>

struct Vec2 {
    float x = 0;
    float y = 0;
};

constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
constexpr Vec2 operator*(float s, Vec2 a) { return {a.x * s, a.y * s}; }
constexpr float Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
constexpr float Cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
inline float Length(Vec2 a) { return std::sqrt(Dot(a, a)); }
inline Vec2 Normalise(Vec2 a)
{
    float len = Length(a);
    return len > 0 ? a * (1.0f / len) : Vec2{};
}
// Turns a vector by `radians`, clockwise on screen (y grows downward).
inline Vec2 Rotate(Vec2 a, float radians)
{
    float c = std::cos(radians);
    float s = std::sin(radians);
    return {a.x * c - a.y * s, a.x * s + a.y * c};
}
inline Vec2 FromAngle(float radians) { return {std::cos(radians), std::sin(radians)}; }

inline constexpr float kPi = 3.14159265358979f;

constexpr float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
constexpr float Mix(float a, float b, float t) { return a + (b - a) * t; }
constexpr float SmoothStep(float edge0, float edge1, float v)
{
    float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// Unit vector of a game direction: 0 = left, then clockwise in steps of 45 degrees.
inline Vec2 DirectionVector(int direction) { return FromAngle(kPi + direction * kPi / 4); }
