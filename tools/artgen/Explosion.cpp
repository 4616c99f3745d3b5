// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The explosion: a white flash, a fireball that swells and cools, breaks into burning
// rags with sparks flying out, and leaves drifting smoke and embers.
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

// Paints each explosion frame from its frame number and packs the canvases into one sheet.
// MakeExplosionSheet makes one set of sparks up front and shares it between the frames, so a spark
// keeps its direction and speed as it flies. Each canvas takes the fireball, the sparks, the
// embers and, in the first two frames, the flash, in that order, so later layers lie over earlier
// ones.
constexpr int kSparks = 18;

struct Spark {
    Vec2 direction;
    float speed;
    float length;
};

std::vector<Spark> MakeSparks()
{
    Rng rng(31337);
    std::vector<Spark> sparks;
    for (int i = 0; i < kSparks; ++i) {
        // Each spark has a 20 degree slot and the jitter moves it at most 7 degrees either way, so
        // neighbours stay at least 6 degrees apart.
        float angle = (i + rng.Range(-0.35f, 0.35f)) * 2 * kPi / kSparks;
        sparks.push_back({FromAngle(angle), rng.Range(1.7f, 2.6f), rng.Range(2.5f, 4.5f)});
    }
    return sparks;
}

// Smoke greys and browns sit at the low end of the ramp, so a cooling ball turns to smoke without
// a layer of its own.
Rgb FireColour(float temperature)
{
    return Ramp({{0.05f, Hex(0x4A4644)},
                 {0.22f, Hex(0x6A3424)},
                 {0.38f, Hex(0xA02808)},
                 {0.55f, Hex(0xF05A0C)},
                 {0.72f, Hex(0xFFA020)},
                 {0.86f, Hex(0xFFE070)},
                 {1.0f, Hex(0xFFFFF0)}},
                temperature);
}

void DrawFlash(Canvas& c, Vec2 centre, int frame)
{
    const float size = frame == 0 ? 6.0f : 10.0f;
    const float intensity = frame == 0 ? 1.6f : 1.2f;
    c.AddLight([=](Vec2 p) {
        Vec2 d = p - centre;
        float r2 = Dot(d, d);
        float core = std::exp(-r2 / (size * size));
        // Eight thin rays.
        float angle = std::atan2(d.y, d.x);
        float ray = std::pow(std::abs(std::cos(angle * 4)), 24.0f) *
                    std::exp(-std::sqrt(r2) / (size * 1.6f));
        float k = std::min(1.0f, intensity * core + 0.9f * ray);
        if (k < 0.01f) return Rgba{};
        return Premultiply(Mix(Hex(0xFFD060), Hex(0xFFFFFF), Clamp01(core * 1.5f)), k);
    });
}

void DrawFireball(Canvas& c, Vec2 centre, int frame)
{
    const float f = static_cast<float>(frame);
    // Growth is quick, then levels off: about 5 pixels at frame 0 and 29.2 at frame 14, just short
    // of the 29.5 limit.
    const float radius = 29.5f * (1 - std::exp(-(f + 0.6f) / 3.2f));
    const float heat = std::min(1.15f - f * 0.082f, 1.0f);
    // Zero up to frame 4, then rising to 0.8 at frame 13; while it is zero, the holes below have
    // no effect.
    const float breakup = Clamp01((f - 4) / 9) * 0.8f;
    const float fade = 1 - Clamp01((f - 10) / 4) * 0.45f;
    c.Shade([=](Vec2 p) {
        Vec2 d = p - centre;
        float r = Length(d) / radius;
        // Noise that grows with the ball keeps its shapes from frame to frame; smoke
        // drifts up as it cools.
        Vec2 q = d * (4.0f / radius) + Vec2{0, f * 0.06f};
        float n = Fbm(q, 1201, 4);
        float rag = Fbm(q * 0.8f + Vec2{5, 2}, 1337, 3);
        float edge = 1 + (n - 0.5f) * 0.7f;
        float density = SmoothStep(edge, edge - 0.3f, r);
        // Break-up: holes open where the rag noise is low, the middle first.
        float holes = SmoothStep(breakup * 0.55f, breakup * 0.55f + 0.2f, rag);
        float hollow = SmoothStep(breakup * 0.55f, breakup * 0.55f + 0.35f, r + (n - 0.5f) * 0.3f);
        density *= Mix(1.0f, holes * hollow, breakup);
        if (density <= 0.005f) return Rgba{};
        // With n at 0.5 and full heat, the centre gets 1.25, clamped to the hottest colour, and r
        // = 1 gets 0.45, between red and orange. By frame 14 heat is 0.002, so only the noise
        // lifts a pixel off the smoke end.
        float temperature = heat * (1.25f - r * 0.8f) + (n - 0.5f) * 0.45f;
        temperature = Mix(temperature, temperature * (0.6f + 0.6f * rag), breakup);
        Rgb colour = FireColour(Clamp01(temperature));
        return Premultiply(colour, Clamp01(density * 1.25f) * fade);
    });
}

void DrawSparks(Canvas& c, Vec2 centre, int frame, const std::vector<Spark>& sparks)
{
    if (frame < 1 || frame > 11) return;
    const float age = frame - 0.3f;
    const float life = Clamp01(1 - (frame - 1) / 11.0f);
    for (const Spark& s : sparks) {
        float travel = 6 + s.speed * age * 1.6f;
        // Sparks end by distance as well as by frame: one of speed 2.6 is last drawn in frame 6,
        // one of speed 1.7 in frame 9.
        if (travel > 30) continue;
        Vec2 head = centre + s.direction * travel;
        Vec2 tail = centre + s.direction * std::max(0.0f, travel - s.length);
        Sdf streak = Capsule(tail, head, 0.55f);
        c.Glow(streak, Mix(Hex(0xFF4008), Hex(0xFFC040), life), 0.8f, 0.45f * life + 0.2f);
        c.Fill(streak, Mix(Hex(0xFF8020), Hex(0xFFFFD0), life));
    }
}

void DrawEmbers(Canvas& c, Vec2 centre, int frame)
{
    if (frame < 9) return;
    // Seeding afresh on every call gives the nine embers the same places in each frame, so they
    // only rise and dim.
    Rng rng(555);
    const float glow = 1 - (frame - 9) / 7.0f;
    for (int i = 0; i < 9; ++i) {
        Vec2 at = centre + FromAngle(rng.Range(0, 2 * kPi)) * rng.Range(6, 22) +
                  Vec2{0, -(frame - 9) * 0.8f};
        c.Fill(Circle(at, 0.9f), Mix(Hex(0x802010), Hex(0xFFA030), glow));
    }
}

}  // namespace

Image MakeExplosionSheet()
{
    const Vec2 centre{kExplosionFrame / 2.0f, kExplosionFrame / 2.0f};
    const std::vector<Spark> sparks = MakeSparks();
    std::vector<Canvas> frames;
    for (int i = 0; i < kExplosionFrames; ++i) {
        frames.emplace_back(kExplosionFrame, kExplosionFrame);
        Canvas& c = frames.back();
        DrawFireball(c, centre, i);
        DrawSparks(c, centre, i, sparks);
        DrawEmbers(c, centre, i);
        if (i < 2) DrawFlash(c, centre, i);
    }
    // Three rows of five: the sheet holds exactly its 15 frames.
    return AssembleSheet(frames, 5, kColourKey, 0.16f);
}
