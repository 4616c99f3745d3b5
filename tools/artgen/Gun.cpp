// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The gun sheet: the turret in eight directions, the missile in eight directions and
// six stages of the smoke puffs it leaves behind.
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

const Rgb kOutline = Hex(0x080A10);
const Rgb kCyan = Hex(0x40E0FF);
constexpr int kShotFirstFrame = 8;
constexpr int kPuffFirstFrame = 16;
constexpr int kPuffStages = 6;
// Faint smoke must survive the colour key a little longer than hard-edged sprites.
constexpr float kGunSheetCut = 0.12f;

void DrawShot(Canvas& c, Vec2 centre, int direction)
{
    Vec2 d = DirectionVector(direction);
    Vec2 n{-d.y, d.x};
    // Exhaust flame: an elongated glow behind the tail.
    c.AddLight([=](Vec2 p) {
        Vec2 q = p - (centre - d * 9.0f);
        float along = Dot(q, d);
        float across = Dot(q, n);
        float k = 1.3f * std::exp(-(along * along) / 12.0f - (across * across) / 2.2f);
        if (k < 0.02f) return Rgba{};
        return Premultiply(Mix(Hex(0xFF5A10), Hex(0xFFF0A0), Clamp01(k * 1.3f)), k);
    });
    Sdf body = OrientedBox(centre - d * 6, centre + d * 4, 1.9f);
    Sdf nose =
        Polygon({centre + d * 3.7f + n * 1.9f, centre + d * 8.5f, centre + d * 3.7f - n * 1.9f});
    Sdf fins = Polygon({centre - d * 6.4f + n * 4.0f, centre - d * 2.4f + n * 1.5f,
                        centre - d * 2.4f - n * 1.5f, centre - d * 6.4f - n * 4.0f});
    c.Fill(Offset(Union(Union(body, nose), fins), 0.8f), kOutline);
    c.Fill(fins, CylinderShade(centre, d, 4.0f, Hex(0xC02828)));
    c.Fill(body, CylinderShade(centre, d, 1.9f, Hex(0xE8ECF2)));
    c.Fill(nose, CylinderShade(centre, d, 1.9f, Hex(0xFF4A2A)));
}

// Puffs have crisp edges and fade by darkening toward the black of space, so
// overlapping puffs merge into one trail instead of showing dark rims.
void DrawPuff(Canvas& c, Vec2 centre, int stage)
{
    const float t = stage / float(kPuffStages - 1);
    // Young puffs are big enough to touch at full shot speed (10 px a frame).
    const float radius = 5.4f + 4.8f * t;
    const float strength = Mix(1.0f, 0.36f, std::pow(t, 0.8f));
    const Rgb tint = Ramp({{0.0f, Hex(0xFFF6D0)},
                           {0.2f, Hex(0xFFD890)},
                           {0.45f, Hex(0xC8C4BE)},
                           {1.0f, Hex(0x8A8C94)}},
                          t);
    // A cloud of a few overlapping blobs with ragged edges.
    Rng rng(900 + stage);
    std::vector<Vec2> blobs = {centre};
    std::vector<float> sizes = {radius * 0.95f};
    for (int i = 0; i < 4; ++i) {
        float angle = rng.Range(0, 2 * kPi);
        blobs.push_back(centre + FromAngle(angle) * (radius * rng.Range(0.3f, 0.55f)));
        sizes.push_back(radius * rng.Range(0.45f, 0.6f));
    }
    c.Shade([&](Vec2 p) {
        float density = 0;
        for (size_t i = 0; i < blobs.size(); ++i) {
            float r = Length(p - blobs[i]) / sizes[i];
            density = std::max(density, 1 - r * r);
        }
        if (density <= 0) return Rgba{};
        float noise = Fbm(p * 0.45f, 300 + stage, 3);
        density = Clamp01(density * 1.6f + (noise - 0.5f) * std::min(1.0f, density * 4));
        float alpha = SmoothStep(0.12f, 0.3f, density);
        if (alpha <= 0) return Rgba{};
        // Lit from the upper left; young puffs are hottest in the middle.
        Vec2 q = (p - centre) * (1 / radius);
        float light = Clamp01(0.75f - 0.35f * (q.x + q.y) + 0.25f * noise);
        float core = Mix(0.7f + 0.3f * density, 1.0f, t);
        Rgb colour = tint * ((0.55f + 0.6f * light) * strength * core);
        return Premultiply(colour, alpha);
    });
}

}  // namespace

void DrawTurret(Canvas& c, Vec2 centre, float scale, int direction)
{
    auto s = [scale](float v) { return v * scale; };
    Vec2 d = DirectionVector(direction);

    Sdf base = Circle(centre, s(9.6f));
    Sdf barrel = OrientedBox(centre + d * s(2), centre + d * s(13), s(2.4f));
    Sdf muzzle = OrientedBox(centre + d * s(11.5f), centre + d * s(16.2f), s(3.1f));
    Sdf shape = Union(base, Union(barrel, muzzle));
    c.Fill(Offset(shape, s(1.0f)), kOutline);

    c.Fill(base, SphereShade(centre, s(11), Hex(0x5E6C84), 18));
    c.Fill(Ring(centre, s(8.6f), s(0.7f)),
           LinearGradient(centre + Vec2{-8, -8} * scale, centre + Vec2{8, 8} * scale, Hex(0xDDE6F2),
                          Hex(0x2A303C)));
    // Bolts around the rim.
    for (int i = 0; i < 8; ++i) {
        Vec2 b = centre + FromAngle(i * kPi / 4 + kPi / 8) * s(6.6f);
        c.Fill(Circle(b, s(0.75f)), SphereShade(b, s(0.75f), Hex(0xB8C2D2)));
    }

    Sdf barrelOuter = Offset(barrel, s(0.5f));
    c.Fill(Offset(barrelOuter, s(0.6f)), kOutline);
    c.Fill(barrel, CylinderShade(centre, d, s(2.4f), Hex(0xA4B0C4)));
    // A cyan power line along the barrel.
    c.Fill(OrientedBox(centre + d * s(5), centre + d * s(11), s(0.45f)), kCyan, 0.9f);
    c.Fill(muzzle, CylinderShade(centre, d, s(3.1f), Hex(0x7C889C)));
    c.Fill(OrientedBox(centre + d * s(14.2f), centre + d * s(14.9f), s(3.1f)), Hex(0x262C38));
    c.Glow(OrientedBox(centre + d * s(15.6f), centre + d * s(16.0f), s(1.6f)), kCyan, s(0.9f),
           0.55f);

    Sdf dome = Circle(centre, s(5.4f));
    c.Fill(Offset(dome, s(0.8f)), kOutline);
    c.Fill(dome, SphereShade(centre, s(5.4f), Hex(0x8EA2C0), 30));
    Vec2 eye = centre + d * s(2.4f);
    c.Glow(Circle(eye, s(0.8f)), kCyan, s(1.2f), 0.7f);
    c.Fill(Circle(eye, s(1.3f)), SphereShade(eye, s(1.3f), Hex(0x3ACCFF), 40));
}

Image MakeGunSheet()
{
    const Vec2 centre{kGunFrame / 2.0f, kGunFrame / 2.0f};
    std::vector<Canvas> frames;
    for (int i = 0; i < kGunFrames; ++i) {
        frames.emplace_back(kGunFrame, kGunFrame);
        Canvas& c = frames.back();
        if (i < kShotFirstFrame)
            DrawTurret(c, centre, 1.0f, i);
        else if (i < kPuffFirstFrame)
            DrawShot(c, centre, i - kShotFirstFrame);
        else
            DrawPuff(c, centre, i - kPuffFirstFrame);
    }
    // Two rows of eleven: the sheet holds exactly its 22 frames.
    return AssembleSheet(frames, kGunFrames / 2, kColourKey, kGunSheetCut);
}
