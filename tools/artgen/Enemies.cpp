// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Three enemy kinds, four frames each that loop: a spinning blade mine, a pulsing
// spore orb and a winged stinger. Their looks do not depend on the way they fly.
#include <array>
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

const Rgb kOutline = Hex(0x0A0608);
constexpr int kSteps = 4;
constexpr int kFirstKindFrame = 5;

// Phase 0..1 of a looping animation step.
float Phase(int step) { return step / float(kSteps); }

// Kind 0: a red core with four swept blades; 90 degrees of symmetry make a quarter
// turn over the four frames loop seamlessly.
void DrawMine(Canvas& c, Vec2 centre, int step)
{
    const float spin = Phase(step) * kPi / 2;
    Sdf blades = Circle(centre, 0);
    for (int i = 0; i < 4; ++i) {
        float a = spin + i * kPi / 2;
        Vec2 tip = centre + FromAngle(a) * 15.8f;
        Vec2 rootA = centre + FromAngle(a - 0.6f) * 7.0f;
        Vec2 rootB = centre + FromAngle(a + 0.8f) * 7.0f;
        Vec2 sweep = centre + FromAngle(a + 0.45f) * 12.5f;
        blades = Union(blades, Polygon({rootA, tip, sweep, rootB}));
    }
    c.Fill(Offset(blades, 1.0f), kOutline);
    c.Fill(blades, [=](Vec2 p) {
        float r = Length(p - centre) / 15.8f;
        Vec2 q = p - centre;
        // Facets: the leading edge of each blade catches the light.
        float facet = 0.5f + 0.5f * std::sin(std::atan2(q.y, q.x) * 4 - spin * 4 + 1.2f);
        Rgb metal = Mix(Hex(0x8C96A8), Hex(0x3A4050), r);
        return metal * (0.7f + 0.6f * facet);
    });
    // Glowing slits along the blades.
    for (int i = 0; i < 4; ++i) {
        float a = spin + i * kPi / 2 + 0.15f;
        Sdf slit =
            Capsule(centre + FromAngle(a) * 7.5f, centre + FromAngle(a + 0.05f) * 12.5f, 0.7f);
        c.Glow(slit, Hex(0xFF3010), 1.0f, 0.35f);
        c.Fill(slit, Hex(0xFF6A40));
    }
    Sdf core = Circle(centre, 7.0f);
    c.Fill(Offset(core, 0.9f), kOutline);
    c.Glow(core, Hex(0xFF2010), 2.0f, 0.35f);
    c.Fill(core, SphereShade(centre, 7.0f, Hex(0xE02818), 20));
    // The eye in the middle blinks brighter on alternate frames.
    float bright = step % 2 == 0 ? 1.0f : 0.75f;
    c.Fill(Circle(centre, 2.4f), RadialGradient(centre, 2.4f, Hex(0xFFF4A0), Hex(0xFF8020)),
           bright);
}

// Kind 1: a green spore orb whose glow breathes, ringed by six nodes turning 15
// degrees a frame (a sixth of a turn over the loop).
void DrawOrb(Canvas& c, Vec2 centre, int step)
{
    const float breathe = 0.5f - 0.5f * std::cos(2 * kPi * Phase(step));
    const float turn = Phase(step) * kPi / 3;
    c.Glow(Circle(centre, 7.5f), Hex(0x40FF60), 2.5f + 1.5f * breathe, 0.3f + 0.25f * breathe);
    // Tendrils between the nodes.
    for (int i = 0; i < 6; ++i) {
        float a = turn + i * kPi / 3;
        Vec2 node = centre + FromAngle(a) * 12.8f;
        Sdf tendril = Capsule(centre, node, 1.1f);
        c.Fill(Offset(tendril, 0.7f), kOutline);
        c.Fill(tendril, Hex(0x2E8A3C));
    }
    for (int i = 0; i < 6; ++i) {
        float a = turn + i * kPi / 3;
        Vec2 node = centre + FromAngle(a) * 12.8f;
        c.Glow(Circle(node, 2.4f), Hex(0x80FF40), 1.2f, 0.3f + 0.3f * breathe);
        c.Fill(Circle(node, 3.2f), kOutline);
        c.Fill(Circle(node, 2.4f), SphereShade(node, 2.4f, Hex(0xA8FF60), 30));
    }
    Sdf shell = Circle(centre, 9.5f);
    c.Fill(Offset(shell, 1.0f), kOutline);
    c.Fill(shell, [=](Vec2 p) {
        Vec2 q = p - centre;
        float veins = Fbm(q * 0.6f + Vec2{3, 7}, 61, 3);
        Rgb base = SphereShade(centre, 9.5f, Hex(0x1E9E3E), 24)(p);
        return base * (0.75f + 0.5f * veins);
    });
    // The nucleus swells and brightens with the breath.
    float nucleus = 3.0f + 1.4f * breathe;
    c.Glow(Circle(centre, nucleus), Hex(0xD0FF80), 1.5f, 0.5f + 0.4f * breathe);
    c.Fill(Circle(centre, nucleus),
           RadialGradient(centre - Vec2{0.8f, 0.8f}, nucleus, Hex(0xFFFFE0), Hex(0x90F040)));
}

// Kind 2: a violet stinger beating its wings: up, level, down, level.
void DrawStinger(Canvas& c, Vec2 centre, int step)
{
    const float beat = std::cos(2 * kPi * Phase(step));  // 1 up, 0 level, -1 down
    for (float side : {-1.0f, 1.0f}) {
        // Seen from above, a raised or lowered wing looks shorter and swept.
        float span = 16.0f - 3.0f * std::abs(beat);
        float lift = -5.0f * beat;
        Vec2 shoulder = centre + Vec2{side * 3.5f, -3};
        Vec2 tip = centre + Vec2{side * span, lift - 4};
        Vec2 trailing = centre + Vec2{side * (span - 3.0f), lift + 7};
        Vec2 inner = centre + Vec2{side * 4, 6};
        Sdf wing = Polygon({shoulder, tip, trailing, inner});
        c.Fill(Offset(wing, 1.0f), kOutline);
        c.Fill(wing, LinearGradient(shoulder, tip, Hex(0x7A36C8), Hex(0xE070FF)));
        // Veins glowing along the membrane.
        c.Fill(Capsule(shoulder, tip, 0.55f), Hex(0xF8C8FF), 0.9f);
        c.Fill(Capsule(shoulder + Vec2{0, 2}, trailing, 0.45f), Hex(0xD890FF), 0.7f);
    }
    Sdf body = Capsule(centre + Vec2{0, -9}, centre + Vec2{0, 9}, 4.8f);
    Sdf sting = Polygon({centre + Vec2{-2.2f, 11}, centre + Vec2{2.2f, 11}, centre + Vec2{0, 16}});
    c.Fill(Offset(Union(body, sting), 1.0f), kOutline);
    c.Fill(sting, Hex(0xFFB040));
    c.Fill(body, CylinderShade(centre, {0, 1}, 4.8f, Hex(0x7A32C0)));
    // Segment bands.
    for (int i = 0; i < 3; ++i) {
        float y = 2.0f + i * 2.6f;
        c.Fill(Intersect(Box(centre + Vec2{-5, y}, centre + Vec2{5, y + 0.8f}), body),
               Hex(0x2A0C48), 0.8f);
    }
    // Twin eyes.
    for (float side : {-1.0f, 1.0f}) {
        Vec2 eye = centre + Vec2{side * 2.0f, -6.0f};
        c.Glow(Circle(eye, 0.8f), Hex(0xFFE040), 1.2f, 0.6f);
        c.Fill(Circle(eye, 1.4f), SphereShade(eye, 1.4f, Hex(0xFFD020), 40));
    }
}

void DrawEnemy(Canvas& c, int kind, int step)
{
    const Vec2 centre{kEnemyFrame / 2.0f, kEnemyFrame / 2.0f};
    switch (kind) {
        case 0:
            DrawMine(c, centre, step);
            break;
        case 1:
            DrawOrb(c, centre, step);
            break;
        default:
            DrawStinger(c, centre, step);
            break;
    }
}

}  // namespace

Image MakeEnemySheet()
{
    // The spare frames 0..4 repeat poses of the three kinds.
    constexpr std::array<std::array<int, 2>, kFirstKindFrame> kSpares = {
        {{0, 0}, {1, 0}, {2, 0}, {0, 2}, {1, 2}}};
    std::vector<Canvas> frames;
    for (int i = 0; i < kEnemyFrames; ++i) {
        frames.emplace_back(kEnemyFrame, kEnemyFrame);
        if (i < kFirstKindFrame)
            DrawEnemy(frames.back(), kSpares[i][0], kSpares[i][1]);
        else
            DrawEnemy(frames.back(), (i - kFirstKindFrame) / kSteps,
                      (i - kFirstKindFrame) % kSteps);
    }
    return AssembleSheet(frames, kEnemyFrames);
}
