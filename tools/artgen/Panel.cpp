// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The right-hand console: two recessed readouts for the HUD lines (drawn by the game
// at y 20/60 and 130/170), a radar scope, status lamps and the satellite emblem.
#include <vector>

#include "Art.h"
#include "Fonts.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

// Paints the right-hand console from back to front on one Canvas, then flattens it to an Image and
// adds the lettering. Each Draw function cuts a recess first and covers its middle with an
// outline, a face and highlights, so the order of the fills decides what stays visible. The shapes
// are distance functions, which lets one shape serve for its rim, its outline and for clipping.
// Positions are fixed pixels, and stars and metal grain come from fixed seeds, so each run gives
// the same panel.
const Rgb kOutline = Hex(0x05070B);
const Rgb kRadarGreen = Hex(0x38FF88);

struct Window {
    float top;
    float bottom;
};
// The readouts hold two 34-pixel lines each: "HIGH" + score, "SCORE" + score.
constexpr Window kHighWindow{12, 102};
// The same height as the upper readout and 110 pixels lower, matching the 110 between the two
// pairs of HUD lines.
constexpr Window kScoreWindow{122, 212};
constexpr float kLeft = 11;
constexpr float kRight = 141;

Paint BrushedMetal()
{
    return [](Vec2 p) {
        float streak = ValueNoise({p.x * 1.7f, p.y * 0.04f}, 9);
        float grain = ValueNoise({p.x * 0.6f, p.y * 0.6f}, 10);
        Rgb base = Mix(Hex(0x343C4C), Hex(0x1E2430), Clamp01(p.y / 600));
        return base * (0.86f + 0.2f * streak + 0.06f * grain);
    };
}

void DrawScrew(Canvas& c, Vec2 at)
{
    c.Fill(Circle(at, 2.8f), kOutline);
    c.Fill(Circle(at, 2.2f), SphereShade(at, 2.2f, Hex(0x8E98AA), 20));
    c.Fill(OrientedBox(at + Vec2{-1.6f, 1.0f}, at + Vec2{1.6f, -1.0f}, 0.35f), Hex(0x222830));
}

// A recessed frame: shadow on the upper left, light on the lower right.
void DrawRecess(Canvas& c, const Sdf& hole, float depth)
{
    // This paints the whole grown shape, not just the rim, so callers must fill the hole
    // afterwards.
    c.Fill(Offset(hole, depth), [&](Vec2 p) {
        // The difference across 1.4 pixels points away from the hole. On the upper left both parts
        // are negative, facing turns positive and the mix goes dark; on the lower right it goes
        // bright.
        Vec2 g{hole(p + Vec2{0.7f, 0}) - hole(p - Vec2{0.7f, 0}),
               hole(p + Vec2{0, 0.7f}) - hole(p - Vec2{0, 0.7f})};
        float facing = -(g.x + g.y) * 0.7f;  // > 0 where the rim faces the light
        return Mix(Hex(0x0C0F16), Hex(0x9AA6BA), Clamp01(0.5f - facing * 0.6f));
    });
}

void DrawReadout(Canvas& c, Window w)
{
    Sdf glass = RoundedBox({kLeft, w.top}, {kRight, w.bottom}, 6);
    DrawRecess(c, glass, 3);
    c.Fill(Offset(glass, 0.8f), kOutline);
    c.Fill(glass, [=](Vec2 p) {
        float t = (p.y - w.top) / (w.bottom - w.top);
        Rgb base = Mix(Hex(0x0E1424), Hex(0x04060C), t);
        // Scanlines and a faint reflection across the top third.
        if (static_cast<int>(p.y) % 2 == 0) base = base * 0.8f;
        // Strongest at the top edge and gone at t = 0.35, which is about 31 pixels down in a
        // 90-pixel window.
        float reflection = SmoothStep(0.35f, 0.0f, t) * 0.05f;
        return base + Rgb{reflection, reflection, reflection * 1.4f};
    });
    // A hairline divider between the caption and the number.
    float mid = (w.top + w.bottom) / 2 - 1;
    // For the upper window this is y 56 to 57, in the gap between the 34-pixel lines that start at
    // 20 and 60. Moving the HUD lines means moving the divider.
    c.Fill(Box({kLeft + 14, mid}, {kRight - 14, mid + 1}), Hex(0x3A2A1C), 0.8f);
}

void DrawRadar(Canvas& c, Vec2 centre, float radius)
{
    DrawRecess(c, Circle(centre, radius + 5), 3);
    Sdf bezel = Ring(centre, radius + 2.5f, 2.5f);
    c.Fill(Offset(bezel, 0.8f), kOutline);
    c.Fill(bezel, LinearGradient(centre - Vec2{radius, radius}, centre + Vec2{radius, radius},
                                 Hex(0xD8E0EC), Hex(0x404858)));
    Sdf screen = Circle(centre, radius);
    c.Fill(screen, RadialGradient(centre, radius, Hex(0x0A3A22), Hex(0x021008)));
    // Grid: rings and crosshairs.
    for (float r : {radius * 0.33f, radius * 0.66f})
        c.Fill(Ring(centre, r, 0.5f), kRadarGreen, 0.35f);
    // Clipping to the screen keeps the square ends of the crosshairs off the bezel.
    c.Fill(Intersect(Box(centre - Vec2{radius, 0.5f}, centre + Vec2{radius, 0.5f}), screen),
           kRadarGreen, 0.3f);
    c.Fill(Intersect(Box(centre - Vec2{0.5f, radius}, centre + Vec2{0.5f, radius}), screen),
           kRadarGreen, 0.3f);
    // The sweep: a bright leading edge with a fading wedge behind it.
    const float lead = -0.9f;
    c.AddLight([=](Vec2 p) {
        Vec2 d = p - centre;
        float r = Length(d);
        if (r > radius - 0.5f) return Rgba{};
        // The angle from the leading edge back to this point. Adding 4 pi keeps the value
        // positive, since fmod would keep a minus sign, so the result lies in 0 to 2 pi. One
        // radian behind gives 0.55 * exp(-2.2), about 0.06; a point just ahead of the edge wraps
        // to nearly 2 pi and stays dark.
        float behind = std::fmod(lead - std::atan2(d.y, d.x) + 4 * kPi, 2 * kPi);
        float k = std::exp(-behind * 2.2f) * 0.55f;
        if (behind < 0.05f) k = 0.9f;
        return Premultiply(kRadarGreen, k * SmoothStep(radius, radius - 2, r));
    });
    // Contacts, brighter just behind the sweep.
    const Vec2 blips[] = {{0.45f, -0.55f}, {-0.6f, 0.3f}, {0.2f, 0.7f}, {0.72f, 0.1f}};
    const float strength[] = {1.0f, 0.55f, 0.4f, 0.8f};
    for (int i = 0; i < 4; ++i) {
        Vec2 at = centre + blips[i] * radius;
        c.Glow(Circle(at, 0.8f), kRadarGreen, 1.6f, 0.7f * strength[i]);
        c.Fill(Circle(at, 1.4f), Mix(kRadarGreen, Hex(0xE0FFE8), strength[i] * 0.6f), strength[i]);
    }
    c.Fill(Circle(centre, 2.2f), Hex(0xFFD060));
    // Glass glare.
    c.Fill(Intersect(Circle(centre - Vec2{radius * 0.25f, radius * 0.3f}, radius * 0.8f), screen),
           Hex(0xFFFFFF), 0.05f);
}

void DrawLamp(Canvas& c, Vec2 at, Rgb colour, bool lit)
{
    DrawRecess(c, Circle(at, 6), 2);
    c.Fill(Circle(at, 6), kOutline);
    // The glow goes under the lens, so it shows only as a halo around it.
    if (lit) c.Glow(Circle(at, 4.5f), colour, 3.0f, 0.5f);
    Rgb lens = lit ? colour : colour * 0.3f;
    c.Fill(Circle(at, 4.5f), SphereShade(at, 4.5f, lens, 30));
}

void DrawEmblem(Canvas& c, Vec2 centre)
{
    Sdf badge = Polygon(RegularPolygon(centre, 50, 6, kPi / 6));
    DrawRecess(c, badge, 3);
    c.Fill(Offset(badge, 0.8f), kOutline);
    c.Fill(badge, RadialGradient(centre, 52, Hex(0x14203A), Hex(0x060A14)));
    // A few stars behind the satellite.
    Rng rng(2718);
    for (int i = 0; i < 24; ++i) {
        // Braces make the two draws happen left to right; as plain function arguments their order
        // would be up to the compiler, and the stars could differ.
        Vec2 at = centre + Vec2{rng.Range(-40, 40), rng.Range(-40, 40)};
        float b = rng.Range(0.25f, 0.8f);
        // Offsets reach 40 both ways, so a corner star can lie 56 from the centre, outside the
        // badge. The clip cuts such stars away.
        c.Fill(Intersect(Circle(at, 0.6f), Offset(badge, -3)), Rgb{b, b, b * 1.1f});
    }
    c.Fill(Ring(centre, 44, 0.6f), Hex(0x4A6AA8), 0.5f);
    DrawSatellite(c, centre, 1.0f, 1);
    DrawTurret(c, centre, 80.0f / 80.0f, 3);
}

void DrawVents(Canvas& c, float top)
{
    for (int i = 0; i < 5; ++i) {
        // Slots of 3 pixels with gaps of 3; the 1.2-pixel rims on both sides leave 0.6 of bare
        // metal between them.
        float y = top + i * 6;
        Sdf slot = RoundedBox({34, y}, {116, y + 3}, 1.5f);
        DrawRecess(c, slot, 1.2f);
        c.Fill(slot, Hex(0x020306));
    }
}

}  // namespace

Image MakeRightPanel(const BitmapFont& smallFont)
{
    Canvas c(kPanelWidth, kPanelHeight);
    c.Fill(Box({0, 0}, {kPanelWidth, kPanelHeight}), BrushedMetal());
    // The pillar against the play area, with a cyan light strip.
    c.Fill(Box({0, 0}, {7, kPanelHeight}),
           LinearGradient({0, 0}, {7, 0}, Hex(0x6A7486), Hex(0x1A1E28)));
    c.Fill(Box({0, 0}, {1, kPanelHeight}), kOutline);
    c.Fill(Box({2.5f, 0}, {4, kPanelHeight}), Hex(0x40D8FF), 0.85f);
    c.Glow(Box({2.5f, 0}, {4, kPanelHeight}), Hex(0x40A8FF), 1.5f, 0.25f);
    c.Fill(Box({7, 0}, {8, kPanelHeight}), Hex(0x0A0C12));
    // Outer bevel of the console.
    c.Fill(Box({8, 0}, {kPanelWidth, 1}), Hex(0x8A94A8), 0.8f);
    c.Fill(Box({kPanelWidth - 1, 0}, {kPanelWidth, kPanelHeight}), Hex(0x0A0C12));
    c.Fill(Box({8, kPanelHeight - 1}, {kPanelWidth, kPanelHeight}), Hex(0x0A0C12));

    DrawReadout(c, kHighWindow);
    DrawReadout(c, kScoreWindow);
    // The upper pair sits in the 20-pixel gap between the readouts, which end at 102 and start
    // again at 122.
    for (Vec2 at : {Vec2{18, 113}, Vec2{132, 113}, Vec2{18, 588}, Vec2{132, 588}}) DrawScrew(c, at);

    DrawRadar(c, {75, 300}, 52);
    // One table serves both passes: the lamps are drawn on the canvas, their captions on the
    // flattened image.
    struct Lamp {
        float x;
        uint32_t colour;
        bool lit;
        const char* caption;
    };
    const Lamp lamps[] = {
        {42, 0x40FF60, true, "PWR"}, {75, 0xFFB020, true, "COM"}, {108, 0xFF3020, false, "DEF"}};
    for (const Lamp& lamp : lamps) DrawLamp(c, {lamp.x, 382}, Hex(lamp.colour), lamp.lit);
    DrawEmblem(c, {75, 470});
    DrawVents(c, 540);

    Image panel = Flatten(c, Hex(0x000000));
    DrawText(panel, smallFont, 8, 227, kPanelWidth - 8, "SECTOR SCAN");
    for (const Lamp& lamp : lamps)
        DrawText(panel, smallFont, static_cast<int>(lamp.x) - 20, 393, 40, lamp.caption);
    return panel;
}
