// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// From drawn frames to finished pictures: colour-keyed sprite sheets and opaque panels.
#include <cstdint>
#include <span>

#include "Canvas.h"
#include "Image.h"

// Magenta marks transparent pixels; the game reads the key from pixel (0, 0).
inline constexpr uint32_t kColourKey = 0xFF00FF;
// Pixels covered less than this become transparent.
inline constexpr float kDefaultCut = 0.22f;

// A drawn pixel as the game will show it over black space, or the key if too faint.
// A visible pixel never equals the key.
uint32_t ToKeyedPixel(Rgba pixel, uint32_t key = kColourKey, float cut = kDefaultCut);
uint32_t ToOpaquePixel(Rgba pixel, Rgb background);
// 0xAARRGGBB with straight (not premultiplied) colour.
uint32_t ToStraightArgb(Rgba pixel);

// Lays equal frames out row by row from the top left, `perRow` to a row; cells without a
// frame and every faint pixel hold the key, and pixel (0, 0) is always the key.
Image AssembleSheet(std::span<const Canvas> frames, int perRow, uint32_t key = kColourKey,
                    float cut = kDefaultCut);
Image Flatten(const Canvas& canvas, Rgb background);
