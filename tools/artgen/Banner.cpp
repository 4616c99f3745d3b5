// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The start banner, shown on a white screen: our studio's comet mark and name.
#include <cmath>
#include <string>
#include <string_view>

#include "Art.h"
#include "GlyphRaster.h"
#include "Sheet.h"

#ifndef KORVALD_FONT_DIR
#define KORVALD_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

constexpr std::string_view kStudio = "QUILLCOMET";
constexpr std::string_view kTagline = "INTERACTIVE";

// Lays a string along a baseline from `x`, painting glyph coverage; returns the pen.
float DrawString(Canvas& c, const GlyphRaster& raster, float x, int baseline, std::string_view text,
                 const Paint& paint, float tracking)
{
    for (char ch : text) {
        GlyphCoverage glyph = raster.Render(static_cast<char32_t>(ch));
        int ox = static_cast<int>(x) + glyph.left;
        int oy = baseline - glyph.top;
        for (int y = 0; y < glyph.height; ++y)
            for (int gx = 0; gx < glyph.width; ++gx) {
                float cover = glyph.At(gx, y) / 255.0f;
                if (cover <= 0) continue;
                Vec2 centre{ox + gx + 0.5f, oy + y + 0.5f};
                c.BlendPixel(ox + gx, oy + y, Premultiply(paint(centre), cover));
            }
        int advance = glyph.LastInkColumn() - glyph.FirstInkColumn() + 1;
        x += (ch == ' ' ? 8 : glyph.left + advance) + tracking;
    }
    return x;
}

// The mark: a Q crossed by a comet whose head breaks through the ring.
void DrawCometMark(Canvas& c, Vec2 centre)
{
    const Rgb navy = Hex(0x1C2670);
    const Rgb flame = Hex(0xFF8A1A);
    Sdf ring = Ring(centre, 17, 4.5f);
    c.Fill(ring,
           LinearGradient(centre + Vec2{-17, -17}, centre + Vec2{17, 17}, Hex(0x4058E8), navy));
    // The streak: widening from the upper left and ending in a bright head that
    // breaks the ring at the lower right.
    Vec2 from = centre + Vec2{-27, -25};
    Vec2 head = centre + Vec2{16, 15};
    Vec2 along = Normalise(head - from);
    Vec2 across{-along.y, along.x};
    Sdf streak = Polygon({from, head + across * 4.2f, head - across * 4.2f});
    c.Fill(Offset(streak, 1.6f), Hex(0xFFFFFF));
    c.Fill(streak, [=](Vec2 p) {
        float t = Clamp01(Dot(p - from, along) / Length(head - from));
        return Mix(Hex(0xFFE6B0), flame, t);
    });
    c.Fill(Circle(head, 7.2f), Hex(0xFFFFFF));
    c.Fill(Circle(head, 5.4f), RadialGradient(head - Vec2{1.5f, 1.5f}, 6, Hex(0xFFF6D8), flame));
}

}  // namespace

Image MakeBanner()
{
    Canvas c(kBannerWidth, kBannerHeight);
    const std::string dir = KORVALD_FONT_DIR;
    GlyphRaster bold(dir + "/DejaVuSans-Bold.ttf", 34);
    GlyphRaster plain(dir + "/DejaVuSans.ttf", 11);

    // Measure first, so the mark and the name sit centred together.
    Canvas scratch(kBannerWidth, kBannerHeight);
    const float nameWidth = DrawString(scratch, bold, 0, 40, kStudio, Solid({}), 0.5f) - 0.5f;
    const float taglineWidth = DrawString(scratch, plain, 0, 20, kTagline, Solid({}), 6) - 6;
    constexpr float kMarkWidth = 62;
    const float left = std::round((kBannerWidth - kMarkWidth - nameWidth) / 2);

    DrawCometMark(c, {left + 30, 29});
    Paint navy = LinearGradient({0, 10}, {0, 42}, Hex(0x2A3A9A), Hex(0x10143C));
    const float nameLeft = left + kMarkWidth;
    const float end = DrawString(c, bold, nameLeft, 40, kStudio, navy, 0.5f);
    // The tagline spaced out under the name, ending flush with it.
    c.Fill(Box({nameLeft + 2, 46}, {end - 2, 47}), Hex(0xFF9A2A));
    DrawString(c, plain, end - taglineWidth - 2, 58, kTagline, Solid(Hex(0x5A6278)), 6);
    return Flatten(c, Hex(0xFFFFFF));
}
