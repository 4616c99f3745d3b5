// The start banner, shown on a white screen: our studio's comet mark and name.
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
                int px = ox + gx;
                int py = oy + y;
                if (cover <= 0 || px < 0 || py < 0 || px >= c.Width() || py >= c.Height()) continue;
                Rgba src = Premultiply(paint({px + 0.5f, py + 0.5f}), cover);
                Rgba& dst = c.At(px, py);
                float keep = 1 - src.a;
                dst = {src.r + dst.r * keep, src.g + dst.g * keep, src.b + dst.b * keep,
                       src.a + dst.a * keep};
            }
        int advance = glyph.LastInkColumn() - glyph.FirstInkColumn() + 1;
        x += (ch == ' ' ? 8 : glyph.left + advance) + tracking;
    }
    return x;
}

void DrawCometMark(Canvas& c, Vec2 centre)
{
    // The tail: a tapering streak sweeping in from the upper left.
    c.Fill(Polygon({centre + Vec2{-30, -24}, centre + Vec2{8, 14}, centre + Vec2{14, 8}}),
           LinearGradient(centre + Vec2{-30, -24}, centre + Vec2{12, 12}, Hex(0xFFFFFF),
                          Hex(0xFF9A2A)));
    // The ring of the Q.
    Sdf ring = Ring(centre, 18, 4.2f);
    c.Fill(ring, LinearGradient(centre + Vec2{-18, -18}, centre + Vec2{18, 18}, Hex(0x3A52E0),
                                Hex(0x1A1660)));
    c.Fill(Ring(centre, 18, 1.0f), Hex(0xFFFFFF), 0.25f);
    // The comet head breaks through the ring at the lower right: the Q's tail.
    Vec2 head = centre + Vec2{14, 14};
    c.Fill(Circle(head, 8.5f), Hex(0xFFFFFF));
    c.Fill(Circle(head, 6.2f),
           RadialGradient(head - Vec2{1.5f, 1.5f}, 6.5f, Hex(0xFFF2C0), Hex(0xFF7A10)));
    c.Fill(Capsule(head + Vec2{3, 3}, head + Vec2{11, 11}, 2.2f), Hex(0x1A1660));
    // A small star inside.
    for (float a : {0.0f, kPi / 2})
        c.Fill(OrientedBox(centre - FromAngle(a) * 5.5f, centre + FromAngle(a) * 5.5f, 0.9f),
               Hex(0xFF9A2A));
}

}  // namespace

Image MakeBanner()
{
    Canvas c(kBannerWidth, kBannerHeight);
    DrawCometMark(c, {58, 29});

    const std::string dir = KORVALD_FONT_DIR;
    GlyphRaster bold(dir + "/DejaVuSans-Bold.ttf", 34);
    GlyphRaster plain(dir + "/DejaVuSans.ttf", 11);
    Paint navy = LinearGradient({0, 10}, {0, 42}, Hex(0x2A3A9A), Hex(0x10143C));
    float end = DrawString(c, bold, 98, 40, kStudio, navy, 0.5f);
    // The tagline spaced out under the name, ending flush with it.
    c.Fill(Box({100, 46}, {end - 2, 47}), Hex(0xFF9A2A));
    float taglineWidth = 0;
    {
        Canvas scratch(kBannerWidth, kBannerHeight);
        taglineWidth = DrawString(scratch, plain, 0, 20, kTagline, Solid({}), 6) - 6;
    }
    DrawString(c, plain, end - taglineWidth - 2, 58, kTagline, Solid(Hex(0x5A6278)), 6);
    return Flatten(c, Hex(0xFFFFFF));
}
