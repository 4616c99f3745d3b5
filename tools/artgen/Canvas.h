// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A floating-point RGBA drawing surface with anti-aliased fills, glows and gradients.
// Pixel (x, y) covers [x, x+1) x [y, y+1); shapes are sampled at pixel centres.
#include <functional>
#include <vector>

#include "Colour.h"
#include "Shapes.h"

using Paint = std::function<Rgb(Vec2)>;
// Gives a premultiplied colour for a pixel centre.
using Shader = std::function<Rgba(Vec2)>;

class Canvas {
public:
    Canvas(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<size_t>(y) * width_ + x]; }
    const Rgba& At(int x, int y) const { return pixels_[static_cast<size_t>(y) * width_ + x]; }

    // Blends one premultiplied colour over pixel (x, y); points outside are dropped.
    void BlendPixel(int x, int y, Rgba colour);
    // Paints the inside of `shape` over what is there, edges anti-aliased.
    void Fill(const Sdf& shape, const Paint& paint, float opacity = 1);
    void Fill(const Sdf& shape, Rgb colour, float opacity = 1);
    // Blends a shader's output over every pixel.
    void Shade(const Shader& shader);
    // Adds light around a shape, falling off over `radius` pixels outside it.
    void Glow(const Sdf& shape, Rgb colour, float radius, float strength);
    // Adds a shader's output as light (alpha grows, colours add up).
    void AddLight(const Shader& shader);
    // Scales the colour inside `region` by 1 - amount (edges feathered over `soft` px);
    // alpha stays, so burns and shadows only touch what is already drawn.
    void Darken(const Sdf& region, float amount, float soft = 1);
    // Draws another canvas over this one with its top-left corner at (dx, dy).
    void Draw(const Canvas& top, int dx, int dy);
    void Clear(Rgba colour = {});

private:
    void BlendOver(Rgba& dst, Rgba src);

    int width_;
    int height_;
    std::vector<Rgba> pixels_;
};

// Coverage of a pixel by a shape from its distance at the pixel centre.
inline float Coverage(float distance) { return Clamp01(0.5f - distance); }

// Paints for Fill.
Paint Solid(Rgb colour);
Paint LinearGradient(Vec2 from, Vec2 to, Rgb start, Rgb end);
Paint RadialGradient(Vec2 centre, float radius, Rgb inner, Rgb outer);
// A lit ball: diffuse and specular light from the upper left over a base colour.
Paint SphereShade(Vec2 centre, float radius, Rgb base, float shininess = 24);
// A lit cylinder lying along `axis`: light varies across it, not along it.
Paint CylinderShade(Vec2 centre, Vec2 axis, float halfWidth, Rgb base);
