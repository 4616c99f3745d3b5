// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Shapes as signed distance functions in pixels: negative inside, positive outside.
// Exact distances give anti-aliased edges for free (coverage = 0.5 - distance).
#include <functional>
#include <vector>

#include "Math.h"

using Sdf = std::function<float(Vec2)>;

Sdf Circle(Vec2 centre, float radius);
Sdf Ellipse(Vec2 centre, float radiusX, float radiusY);
Sdf Box(Vec2 min, Vec2 max);
Sdf RoundedBox(Vec2 min, Vec2 max, float cornerRadius);
// A stroke from a to b with round ends.
Sdf Capsule(Vec2 a, Vec2 b, float radius);
// A rectangle along a to b with square ends, halfWidth to each side.
Sdf OrientedBox(Vec2 a, Vec2 b, float halfWidth);
Sdf Polygon(std::vector<Vec2> points);
Sdf Ring(Vec2 centre, float radius, float halfThickness);

Sdf Union(Sdf a, Sdf b);
Sdf Intersect(Sdf a, Sdf b);
Sdf Subtract(Sdf from, Sdf cut);
// Grows (positive) or shrinks (negative) a shape.
Sdf Offset(Sdf shape, float by);
Sdf Translate(Sdf shape, Vec2 by);

// A regular polygon with `sides` corners on a circle, the first at `angle`.
std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int sides, float angle);
