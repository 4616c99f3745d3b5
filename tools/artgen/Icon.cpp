// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The desktop icons: the satellite and its gun on a dark rounded square of space, drawn
// anew at every size. Large sizes show the game's own satellite among stars; small ones
// a bold sketch of it (a bright disc, a thick barrel, a plain frame) that stays readable
// at 16 pixels, where the detailed drawing would blur into a grey blot.
#include <algorithm>
#include <cmath>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

// Sizes from this one up show the detailed drawing.
constexpr int kDetailedFrom = 48;

Sdf Tile(float size, float k)
{
    const float inset = std::max(0.5f, 6 * k);
    return RoundedBox({inset, inset}, {size - inset, size - inset}, std::max(2.5f, 44 * k));
}

void DrawDetailed(Canvas& c, float size, float k, const Sdf& tile)
{
    const Vec2 centre{size / 2, size / 2};
    Rng rng(1999);
    const int stars = std::max(10, static_cast<int>(70 * k * k));
    const float edge = 14 * k;
    for (int i = 0; i < stars; ++i) {
        Vec2 at{rng.Range(edge, size - edge), rng.Range(edge, size - edge)};
        float b = rng.Range(0.3f, 0.95f);
        float r = (rng.Unit() < 0.15f ? 1.3f : 0.8f) * std::max(0.6f, k);
        c.Fill(Intersect(Circle(at, r), Offset(tile, -4 * k)), Rgb{b, b, b * 1.05f});
    }
    c.Fill(Subtract(tile, Offset(tile, -std::max(1.0f, 3 * k))), Hex(0x4A64B8), 0.6f);
    c.Fill(Subtract(Offset(tile, std::max(0.6f, 1.2f * k)), tile), Hex(0x02030A), 0.9f);
    const float scale = 2.6f * k;
    DrawSatellite(c, centre + Vec2{0, 4 * k}, scale, 1);
    DrawTurret(c, centre + Vec2{0, 4 * k}, scale, 3);
}

void DrawBold(Canvas& c, float size, const Sdf& tile)
{
    const Vec2 centre{size * 0.5f, size * 0.54f};
    // A frame one pixel wide, bright enough to hold the tile's edge on a dark panel.
    c.Fill(Subtract(tile, Offset(tile, -1)), Hex(0x5A78D0), 0.9f);
    if (size >= 24) {
        for (const Vec2 star : {Vec2{0.2f, 0.22f}, Vec2{0.8f, 0.8f}, Vec2{0.22f, 0.8f}}) {
            c.Fill(Circle(star * size, 0.9f), Hex(0xE8ECFF), 0.9f);
        }
    }
    // The two solar panels, the gold body between them, and the gun's barrel pointing
    // up and to the right from its middle.
    const float panelWidth = std::max(2.0f, size * 0.15f);
    const float panelHalfHeight = size * 0.17f;
    const float bodyRadius = size * 0.18f;
    for (const float side : {-1.0f, 1.0f}) {
        const float inner = centre.x + side * (bodyRadius + std::max(1.0f, size * 0.05f));
        const float outer = inner + side * panelWidth;
        const float strut = std::max(0.5f, size * 0.025f);
        c.Fill(Box({std::min(centre.x, inner), centre.y - strut},
                   {std::max(centre.x, inner), centre.y + strut}),
               Hex(0x9098A8));
        c.Fill(Box({std::min(inner, outer), centre.y - panelHalfHeight},
                   {std::max(inner, outer), centre.y + panelHalfHeight}),
               Hex(0x3C6CE8));
    }
    c.Fill(Circle(centre, bodyRadius),
           RadialGradient(centre - Vec2{bodyRadius, bodyRadius} * 0.4f, bodyRadius * 1.6f,
                          Hex(0xFFE6A0), Hex(0xB07A20)));
    const Vec2 dir{std::sqrt(0.5f), -std::sqrt(0.5f)};
    const float barrel = std::max(1.0f, size * 0.06f);
    c.Fill(Capsule(centre, centre + dir * (size * 0.36f), barrel), Hex(0xF0F4FF));
    c.Fill(Circle(centre, std::max(1.0f, bodyRadius * 0.4f)), Hex(0x40C8F0));
}

}  // namespace

ImageRgba MakeIcon(int size)
{
    const float k = size / 256.0f;
    const float side = static_cast<float>(size);
    Canvas c(size, size);
    const Sdf tile = Tile(side, k);
    c.Fill(tile, RadialGradient(Vec2{side / 2, side / 2} - Vec2{20, 30} * k, 190 * k, Hex(0x1C2A5A),
                                Hex(0x04060E)));
    if (size >= kDetailedFrom) {
        DrawDetailed(c, side, k, tile);
    } else {
        DrawBold(c, side, tile);
    }
    ImageRgba icon(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) icon.At(x, y) = ToStraightArgb(c.At(x, y));
    return icon;
}
