// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Shapes.h"

#include <utility>

// Builds each shape as a closure that returns a signed distance for a point, and combines shapes
// by taking minima and maxima of those distances. A closure keeps its own copy of its numbers or
// child shapes, so it can outlive the call that made it. Combined shapes have the right sign
// everywhere, but their value can differ from the true distance, for example outside a corner made
// by Intersect or Subtract.
Sdf Circle(Vec2 centre, float radius)
{
    return [=](Vec2 p) { return Length(p - centre) - radius; };
}

Sdf Ellipse(Vec2 centre, float radiusX, float radiusY)
{
    // Scaled circle distance: close enough near the edge, which is all coverage needs.
    float smaller = std::min(radiusX, radiusY);
    return [=](Vec2 p) {
        Vec2 q = p - centre;
        return (Length({q.x / radiusX, q.y / radiusY}) - 1) * smaller;
    };
}

Sdf Box(Vec2 min, Vec2 max) { return RoundedBox(min, max, 0); }

Sdf RoundedBox(Vec2 min, Vec2 max, float cornerRadius)
{
    Vec2 centre = (min + max) * 0.5f;
    Vec2 half = (max - min) * 0.5f;
    return [=](Vec2 p) {
        // Measures from the box shrunk by cornerRadius, which is subtracted again at the end. With
        // a half width of 10 and a radius of 2, a point 13 right of the centre gives 13 - 10 + 2 =
        // 5, then 5 - 2 = 3.
        Vec2 d{std::abs(p.x - centre.x) - half.x + cornerRadius,
               std::abs(p.y - centre.y) - half.y + cornerRadius};
        Vec2 outside{std::max(d.x, 0.0f), std::max(d.y, 0.0f)};
        return Length(outside) + std::min(std::max(d.x, d.y), 0.0f) - cornerRadius;
    };
}

Sdf Capsule(Vec2 a, Vec2 b, float radius)
{
    return [=](Vec2 p) {
        Vec2 pa = p - a;
        Vec2 ba = b - a;
        float len2 = Dot(ba, ba);
        // When a and b coincide, h stays 0 and the capsule becomes a circle instead of dividing by
        // zero.
        float h = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0;
        return Length(pa - ba * h) - radius;
    };
}

Sdf OrientedBox(Vec2 a, Vec2 b, float halfWidth)
{
    Vec2 centre = (a + b) * 0.5f;
    Vec2 axis = Normalise(b - a);
    float halfLength = Length(b - a) * 0.5f;
    return [=](Vec2 p) {
        Vec2 q = p - centre;
        Vec2 local{std::abs(Dot(q, axis)) - halfLength, std::abs(Cross(axis, q)) - halfWidth};
        Vec2 outside{std::max(local.x, 0.0f), std::max(local.y, 0.0f)};
        return Length(outside) + std::min(std::max(local.x, local.y), 0.0f);
    };
}

Sdf Polygon(std::vector<Vec2> points)
{
    return [v = std::move(points)](Vec2 p) {
        size_t n = v.size();
        // Needs at least one point. Squared distances are compared, so a single square root at the
        // end is enough.
        float best = Dot(p - v[0], p - v[0]);
        float sign = 1;
        for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
            Vec2 e = v[j] - v[i];
            Vec2 w = p - v[i];
            // The nearest point on the edge. Neighbouring corners must differ, or this divides by
            // zero.
            Vec2 b = w - e * Clamp01(Dot(w, e) / Dot(e, e));
            best = std::min(best, Dot(b, b));
            bool c1 = p.y >= v[i].y;
            bool c2 = p.y < v[j].y;
            bool c3 = e.x * w.y > e.y * w.x;
            // The sign flips at each edge that a horizontal ray from p crosses, so an odd count
            // means inside, whichever way the corners run. Pairing >= with < counts a shared
            // corner once.
            if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) sign = -sign;
        }
        return sign * std::sqrt(best);
    };
}

Sdf Ring(Vec2 centre, float radius, float halfThickness)
{
    return [=](Vec2 p) { return std::abs(Length(p - centre) - radius) - halfThickness; };
}

Sdf Union(Sdf a, Sdf b)
{
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::min(a(p), b(p)); };
}

Sdf Intersect(Sdf a, Sdf b)
{
    return [a = std::move(a), b = std::move(b)](Vec2 p) { return std::max(a(p), b(p)); };
}

Sdf Subtract(Sdf from, Sdf cut)
{
    return [a = std::move(from), b = std::move(cut)](Vec2 p) { return std::max(a(p), -b(p)); };
}

Sdf Offset(Sdf shape, float by)
{
    return [s = std::move(shape), by](Vec2 p) { return s(p) - by; };
}

Sdf Translate(Sdf shape, Vec2 by)
{
    return [s = std::move(shape), by](Vec2 p) { return s(p - by); };
}

std::vector<Vec2> RegularPolygon(Vec2 centre, float radius, int sides, float angle)
{
    std::vector<Vec2> points;
    for (int i = 0; i < sides; ++i)
        points.push_back(centre + FromAngle(angle + i * 2 * kPi / sides) * radius);
    return points;
}
