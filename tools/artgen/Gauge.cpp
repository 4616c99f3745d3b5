// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The heat gauge: a metal rail around a dark recessed channel, closed by a flame badge
// on the left and a warning lamp on the right. The game fills the channel (rows 15..24
// of the middle pieces) with its heat bar.
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

const Rgb kOutline = Hex(0x06080C);
constexpr float kRailTop = 10;
constexpr float kRailBottom = 30;
constexpr float kChannelTop = 15;
constexpr float kChannelBottom = 25;
constexpr float kPiece = kGaugeFrame;

enum class Piece { Left, Middle, Right };

// Brushed metal lit from above: bright upper bevel, darker lower half.
Paint RailMetal()
{
    return [](Vec2 p) {
        float t = (p.y - kRailTop) / (kRailBottom - kRailTop);
        Rgb base = Ramp({{0.0f, Hex(0xE4EAF2)},
                         {0.12f, Hex(0xA8B2C2)},
                         {0.5f, Hex(0x6A7486)},
                         {0.88f, Hex(0x3A4252)},
                         {1.0f, Hex(0x8A94A6)}},
                        t);
        float brush = 0.92f + 0.16f * ValueNoise({p.x * 0.35f, p.y * 3.1f}, 17);
        return base * brush;
    };
}

void DrawChannel(Canvas& c, float x0, float x1)
{
    Sdf channel = Box({x0, kChannelTop}, {x1, kChannelBottom});
    c.Fill(Offset(channel, 1.0f), kOutline);
    c.Fill(channel, [](Vec2 p) {
        // Inner shadow under the top lip, a faint glint along the bottom.
        float depth = (p.y - kChannelTop) / (kChannelBottom - kChannelTop);
        Rgb base = Mix(Hex(0x05070A), Hex(0x141A24), depth);
        if (p.y > kChannelBottom - 1) base = Hex(0x263040);
        return base;
    });
    // Scale marks every 10 pixels, faint so the bar covers them cleanly.
    for (float x = x0 + 10; x < x1; x += 10)
        c.Fill(Box({x - 0.5f, kChannelTop + 1}, {x + 0.5f, kChannelTop + 3}), Hex(0x2A3444));
}

void DrawRivet(Canvas& c, Vec2 at)
{
    c.Fill(Circle(at, 1.5f), kOutline);
    c.Fill(Circle(at, 1.1f), SphereShade(at, 1.1f, Hex(0xB0BACA)));
}

void DrawMiddle(Canvas& c)
{
    c.Fill(Box({-1, kRailTop}, {kPiece + 1, kRailBottom}), RailMetal());
    c.Fill(Box({-1, kRailTop - 1}, {kPiece + 1, kRailTop}), kOutline);
    c.Fill(Box({-1, kRailBottom}, {kPiece + 1, kRailBottom + 1}), kOutline);
    DrawChannel(c, -1, kPiece + 1);
    DrawRivet(c, {20, 12.3f});
    DrawRivet(c, {20, 27.7f});
}

void DrawLeft(Canvas& c)
{
    // The rail runs out from the badge to the right edge; the channel starts at the
    // next piece, so this piece closes it with solid metal.
    Sdf rail = Box({18, kRailTop}, {kPiece + 1, kRailBottom});
    c.Fill(Offset(rail, 1.0f), kOutline);
    c.Fill(rail, RailMetal());
    c.Fill(Box({kPiece - 2, kChannelTop}, {kPiece + 1, kChannelBottom}), kOutline, 0.9f);
    DrawRivet(c, {30, 20});

    Vec2 centre{17, 20};
    Sdf badge = Polygon(RegularPolygon(centre, 15.5f, 8, kPi / 8));
    c.Fill(Offset(badge, 1.0f), kOutline);
    c.Fill(badge, SphereShade(centre, 22, Hex(0x8A96AA), 14));
    Sdf face = Circle(centre, 10.5f);
    c.Fill(Offset(face, 1.0f), Hex(0x2A303C));
    c.Fill(face, RadialGradient(centre - Vec2{2, 3}, 12, Hex(0x3A1206), Hex(0x120404)));
    // A flame glyph: a teardrop with an inner tongue.
    auto flame = [&](float scale) {
        return Polygon({centre + Vec2{0, -8.5f} * scale, centre + Vec2{3.2f, -3} * scale,
                        centre + Vec2{5.6f, 2.2f} * scale, centre + Vec2{4.6f, 5.6f} * scale,
                        centre + Vec2{1.6f, 7.6f} * scale, centre + Vec2{-1.8f, 7.6f} * scale,
                        centre + Vec2{-4.8f, 5.6f} * scale, centre + Vec2{-5.6f, 1.6f} * scale,
                        centre + Vec2{-3.6f, -2.4f} * scale, centre + Vec2{-2.0f, 0.2f} * scale});
    };
    c.Glow(flame(1), Hex(0xFF6010), 1.8f, 0.55f);
    c.Fill(flame(1),
           LinearGradient(centre + Vec2{0, -8}, centre + Vec2{0, 8}, Hex(0xFFC030), Hex(0xFF3810)));
    c.Fill(Translate(flame(0.5f), {0, 3.5f}), Hex(0xFFF2B0));
}

void DrawRight(Canvas& c)
{
    Sdf rail = Box({-1, kRailTop}, {24, kRailBottom});
    c.Fill(Offset(rail, 1.0f), kOutline);
    c.Fill(rail, RailMetal());
    c.Fill(Box({-1, kChannelTop}, {2, kChannelBottom}), kOutline, 0.9f);
    DrawRivet(c, {10, 20});

    Vec2 centre{26, 20};
    Sdf cap = RoundedBox({16, 6}, {37, 34}, 7);
    c.Fill(Offset(cap, 1.0f), kOutline);
    c.Fill(cap, SphereShade(centre, 22, Hex(0x8A96AA), 14));
    Sdf lens = Circle(centre, 6.5f);
    c.Fill(Offset(lens, 1.2f), Hex(0x20242E));
    c.Glow(lens, Hex(0xFF3020), 2.2f, 0.4f);
    c.Fill(lens, SphereShade(centre, 6.5f, Hex(0xD82818), 36));
    c.Fill(Circle(centre + Vec2{-2, -2.2f}, 1.6f), Hex(0xFFD8D0), 0.85f);
}

}  // namespace

Image MakeGaugeSheet()
{
    std::vector<Canvas> frames;
    for (Piece piece : {Piece::Left, Piece::Middle, Piece::Right}) {
        frames.emplace_back(kGaugeFrame, kGaugeFrame);
        Canvas& c = frames.back();
        if (piece == Piece::Left) DrawLeft(c);
        if (piece == Piece::Middle) DrawMiddle(c);
        if (piece == Piece::Right) DrawRight(c);
    }
    return AssembleSheet(frames, kGaugeFrames);
}
