// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Canvas.h"

#include <cmath>

namespace {

// Light from the upper left and a little toward the viewer.
constexpr float kLightX = -0.55f;
constexpr float kLightY = -0.6f;
// The three parts form a vector of nearly unit length, so `diffuse` peaks at about 1 for a unit
// normal.
constexpr float kLightZ = 0.58f;

// Expects a unit normal. Returns the diffuse part and writes the highlight to `specular`; both
// stop at 0 for surfaces turned away, and a higher `shininess` narrows the highlight.
float Lighting(float nx, float ny, float nz, float shininess, float* specular)
{
    float diffuse = std::max(0.0f, nx * kLightX + ny * kLightY + nz * kLightZ);
    // Half vector between the light and a viewer straight above.
    float hx = kLightX, hy = kLightY, hz = kLightZ + 1;
    float hl = std::sqrt(hx * hx + hy * hy + hz * hz);
    float highlight = std::max(0.0f, (nx * hx + ny * hy + nz * hz) / hl);
    *specular = std::pow(highlight, shininess);
    return diffuse;
}

}  // namespace

Canvas::Canvas(int width, int height)
    : width_(width), height_(height), pixels_(static_cast<size_t>(width) * height)
{
}

// `src` must be premultiplied, which is why its colour is added unscaled. White at alpha 0.25 is
// {0.25, 0.25, 0.25, 0.25}; over opaque black it gives grey 0.25 and alpha 0.25 + 0.75 = 1.
void Canvas::BlendOver(Rgba& dst, Rgba src)
{
    float keep = 1 - src.a;
    dst.r = src.r + dst.r * keep;
    dst.g = src.g + dst.g * keep;
    dst.b = src.b + dst.b * keep;
    dst.a = src.a + dst.a * keep;
}

void Canvas::BlendPixel(int x, int y, Rgba colour)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    BlendOver(At(x, y), colour);
}

void Canvas::Fill(const Sdf& shape, const Paint& paint, float opacity)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Vec2 p{x + 0.5f, y + 0.5f};
            // A centre exactly on the edge has distance 0 and gets half coverage; from half a
            // pixel outside it gets none, and `paint` is not called.
            float cover = Coverage(shape(p)) * opacity;
            if (cover <= 0) continue;
            BlendOver(At(x, y), Premultiply(paint(p), cover));
        }
}

void Canvas::Fill(const Sdf& shape, Rgb colour, float opacity)
{
    Fill(shape, Solid(colour), opacity);
}

void Canvas::Shade(const Shader& shader)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Rgba src = shader({x + 0.5f, y + 0.5f});
            if (src.a > 0) BlendOver(At(x, y), src);
        }
}

void Canvas::Glow(const Sdf& shape, Rgb colour, float radius, float strength)
{
    AddLight([&](Vec2 p) {
        // Inside the shape the distance counts as 0, so the glow has full strength there.
        float d = std::max(shape(p), 0.0f);
        float k = strength * std::exp(-d / radius);
        // The exponential never reaches 0, so faint values are cut to alpha 0, which AddLight
        // skips. At strength 1 that happens about 5.5 radii out.
        return Premultiply(colour, k < 0.004f ? 0 : std::min(k, 1.0f));
    });
}

void Canvas::AddLight(const Shader& shader)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            Rgba src = shader({x + 0.5f, y + 0.5f});
            if (src.a <= 0) continue;
            Rgba& dst = At(x, y);
            // Colours are not clamped here, so overlapping lights can pass 1.
            dst.r += src.r;
            dst.g += src.g;
            dst.b += src.b;
            // Alpha closes part of the gap to 1 instead of adding up: 0.5 onto 0.5 gives 0.75.
            dst.a = dst.a + (1 - dst.a) * Clamp01(src.a);
        }
}

void Canvas::Darken(const Sdf& region, float amount, float soft)
{
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x) {
            float d = region({x + 0.5f, y + 0.5f});
            // The feather is centred on the edge: with `soft` 4 the effect is full 2 px inside,
            // half on the edge and gone 2 px outside. `soft` must not be 0.
            float k = amount * Clamp01(0.5f - d / soft);
            if (k <= 0) continue;
            Rgba& dst = At(x, y);
            dst.r *= 1 - k;
            dst.g *= 1 - k;
            dst.b *= 1 - k;
        }
}

void Canvas::Draw(const Canvas& top, int dx, int dy)
{
    for (int y = 0; y < top.height_; ++y)
        for (int x = 0; x < top.width_; ++x) {
            int tx = x + dx;
            int ty = y + dy;
            if (tx < 0 || ty < 0 || tx >= width_ || ty >= height_) continue;
            BlendOver(At(tx, ty), top.At(x, y));
        }
}

void Canvas::Clear(Rgba colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

Paint Solid(Rgb colour)
{
    return [=](Vec2) { return colour; };
}

Paint LinearGradient(Vec2 from, Vec2 to, Rgb start, Rgb end)
{
    Vec2 axis = to - from;
    float len2 = Dot(axis, axis);
    // Projects p onto the axis, so only the position along it counts: from (0,0) to (10,0), the
    // point (5,7) gives 50 / 100 = 0.5. The two ends must differ. Captures are by value because
    // the paint outlives this call.
    return [=](Vec2 p) { return Mix(start, end, Clamp01(Dot(p - from, axis) / len2)); };
}

Paint RadialGradient(Vec2 centre, float radius, Rgb inner, Rgb outer)
{
    return [=](Vec2 p) { return Mix(inner, outer, Clamp01(Length(p - centre) / radius)); };
}

Paint SphereShade(Vec2 centre, float radius, Rgb base, float shininess)
{
    return [=](Vec2 p) {
        Vec2 n = (p - centre) * (1 / radius);
        // Edge pixels can have centres just outside the ball; the cap keeps the square root below
        // from going negative.
        float r2 = std::min(Dot(n, n), 1.0f);
        float nz = std::sqrt(1 - r2);
        float highlight = 0;
        float diffuse = Lighting(n.x, n.y, nz, shininess, &highlight);
        return base * (0.28f + 0.85f * diffuse) + Rgb{1, 1, 1} * (0.7f * highlight);
    };
}

Paint CylinderShade(Vec2 centre, Vec2 axis, float halfWidth, Rgb base)
{
    Vec2 unit = Normalise(axis);
    // Reversing `axis` flips both `across` and t, so the normal and the shading stay the same.
    Vec2 across{-unit.y, unit.x};
    return [=](Vec2 p) {
        float t = std::clamp(Dot(p - centre, across) / halfWidth, -1.0f, 1.0f);
        Vec2 n = across * t;
        float nz = std::sqrt(std::max(0.0f, 1 - t * t));
        float highlight = 0;
        float diffuse = Lighting(n.x, n.y, nz, 16, &highlight);
        return base * (0.3f + 0.8f * diffuse) + Rgb{1, 1, 1} * (0.55f * highlight);
    };
}
