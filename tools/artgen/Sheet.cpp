// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Sheet.h"

#include <cmath>

namespace {

// Converts canvas pixels, whose colour is already multiplied by alpha, into packed integers and
// copies them into images. AssembleSheet goes through ToKeyedPixel and Flatten through
// ToOpaquePixel. Channel clamps and rounds for them all, so 0.5 becomes 128 and overbright light
// stops at 255.
uint32_t Channel(float v) { return static_cast<uint32_t>(std::lround(Clamp01(v) * 255.0f)); }

uint32_t Pack(float r, float g, float b) { return Channel(r) << 16 | Channel(g) << 8 | Channel(b); }

}  // namespace

uint32_t ToKeyedPixel(Rgba pixel, uint32_t key, float cut)
{
    if (pixel.a < cut) return key;
    uint32_t colour = Pack(pixel.r, pixel.g, pixel.b);
    if (colour == key) colour ^= 0x010000;  // one step off in red: looks the same, shows
    return colour;
}

uint32_t ToOpaquePixel(Rgba pixel, Rgb background)
{
    // Only the background is weighted, since the pixel's colour already carries its alpha.
    float keep = 1 - Clamp01(pixel.a);
    return Pack(pixel.r + background.r * keep, pixel.g + background.g * keep,
                pixel.b + background.b * keep);
}

uint32_t ToStraightArgb(Rgba pixel)
{
    float a = Clamp01(pixel.a);
    // Guards the division below, which undoes the premultiplication.
    if (a <= 0) return 0;
    return Channel(a) << 24 | Pack(pixel.r / a, pixel.g / a, pixel.b / a);
}

Image AssembleSheet(std::span<const Canvas> frames, int perRow, uint32_t key, float cut)
{
    // Needs at least one frame; the first sets the cell size for all.
    const int fw = frames.front().Width();
    const int fh = frames.front().Height();
    // Rounds up: 7 frames at 3 to a row give (7 + 2) / 3 = 3 rows.
    const int rows = (static_cast<int>(frames.size()) + perRow - 1) / perRow;
    Image sheet(fw * perRow, fh * rows, key);
    for (size_t i = 0; i < frames.size(); ++i) {
        const int ox = static_cast<int>(i % perRow) * fw;
        const int oy = static_cast<int>(i / perRow) * fh;
        for (int y = 0; y < fh; ++y)
            for (int x = 0; x < fw; ++x)
                sheet.At(ox + x, oy + y) = ToKeyedPixel(frames[i].At(x, y), key, cut);
    }
    // Comes last, to override whatever the first frame drew in that corner.
    sheet.At(0, 0) = key;
    return sheet;
}

Image Flatten(const Canvas& canvas, Rgb background)
{
    Image image(canvas.Width(), canvas.Height());
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < canvas.Width(); ++x)
            image.At(x, y) = ToOpaquePixel(canvas.At(x, y), background);
    return image;
}
