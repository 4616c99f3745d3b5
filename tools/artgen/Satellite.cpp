// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The satellite: gold-foil body, two blue solar wings, a dish on top, an engine below.
// Damage accumulates from level to level: cracks, burns, a torn wing, sparks.
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

namespace {

// Paints the satellite onto a Canvas in layers from back to front, and builds a sprite sheet with
// one frame per damage level. DrawSatellite maps an 80 x 80 design frame to pixels through Place,
// looks up the damage in DamageFor, draws the parts, then lays cracks, burns, tears and sparks
// over them. Most parts are a dark fill of a slightly grown shape followed by the shape itself in
// its own paint. The random marks come from fixed seeds, so a higher level repeats those of the
// level below and adds more.
const Rgb kOutline = Hex(0x0B0D14);
const Rgb kSteel = Hex(0x9AA4B4);
const Rgb kDarkSteel = Hex(0x4A5262);
const Rgb kGold = Hex(0xD8A23C);
const Rgb kCellBlue = Hex(0x1A3C9A);

// Maps design units (an 80 x 80 frame centred on 0, 0) to pixels.
struct Place {
    Vec2 centre;
    float scale;
    // Two numbers are a point, which is scaled and shifted; one number is a length, which is only
    // scaled. With centre (40, 40) and scale 2, at(0, -18) is (40, 4) and at(3) is 6.
    Vec2 operator()(float x, float y) const { return centre + Vec2{x, y} * scale; }
    float operator()(float length) const { return length * scale; }
    // The inverse of the point form. Paints and noise sample in design units through it, so their
    // patterns stay put on the satellite at any scale.
    Vec2 Design(Vec2 pixel) const { return (pixel - centre) * (1 / scale); }
};

// What breaks at each damage level; later levels keep the earlier damage.
struct Damage {
    int cracks;     // crack lines
    int scorches;   // burnt patches
    int sparks;     // bright sparks
    bool holed;     // a burning hole in the body
    int tornWings;  // 0, 1 (right wing's outer part), 2 (and the left wing's corner)
    bool dishBent;
};

// Levels 0 and 1, and any outside 2 to 5, come out intact. The counts must not fall from one level
// to the next, because each count takes the first marks of a fixed random sequence.
Damage DamageFor(int level)
{
    switch (level) {
        case 2:
            return {3, 1, 1, false, 0, false};
        case 3:
            return {6, 3, 3, false, 0, false};
        case 4:
            return {9, 5, 4, true, 1, false};
        case 5:
            return {13, 7, 7, true, 2, true};
        default:
            return {0, 0, 0, false, 0, false};
    }
}

Sdf Outlined(const Sdf& shape, float width) { return Offset(shape, width); }

// The jagged line where a wing has been torn away, as a polygon covering the lost part.
Sdf TornAway(const Place& at, float side, bool large)
{
    // Multiplying x by side mirrors the cut for the left wing. That also reverses the order of the
    // corners, which Polygon accepts. The far points at 45 lie beyond the wing's outer edge at 39,
    // so no sliver or outline is left outside the tear.
    std::vector<Vec2> cut;
    if (large) {
        // The right wing's outer half, ripped along a zigzag.
        cut = {at(side * 29.5f, -16), at(side * 27.5f, -8), at(side * 31, -4), at(side * 28.5f, 2),
               at(side * 32.5f, 7),   at(side * 30, 16),    at(side * 45, 16), at(side * 45, -16)};
    } else {
        cut = {at(side * 31, -16), at(side * 34.5f, -7), at(side * 37, -9.5f), at(side * 45, -2),
               at(side * 45, -16)};
    }
    return Polygon(cut);
}

Sdf WingShape(const Place& at, float side)
{
    float inner = side * 21;
    float outer = side * 39;
    // On the left wing the outer edge is the smaller x, -39 against -21, and RoundedBox needs its
    // minimum corner first.
    return RoundedBox(at(std::min(inner, outer), -13), at(std::max(inner, outer), 13), at(1.2f));
}

void DrawWing(Canvas& c, const Place& at, float side, const Sdf& cutAway)
{
    // The cut is made before the outline is grown, so the dark outline follows the torn edge too.
    Sdf frame = Subtract(WingShape(at, side), cutAway);
    c.Fill(Outlined(frame, at(0.9f)), kOutline);
    c.Fill(frame, LinearGradient(at(0, -13), at(0, 13), Hex(0xC9D0DC), Hex(0x6B7486)));
    // 2 x 3 solar cells with a diagonal sheen and fine stripes.
    const Paint blue = [&](Vec2 p) {
        Vec2 u = at.Design(p);
        // A soft bright band centred where x * side + 0.8 * y is 24. The factor side mirrors it,
        // so both wings carry the same sheen.
        float sheen = std::exp(-std::pow((u.x * side + u.y * 0.8f - 24) / 6.0f, 2.0f));
        // Adding 40 keeps the argument positive across the wing. For negative values fmod gives a
        // negative result, which would pass the test everywhere and turn the upper half into one
        // solid stripe.
        float stripe = std::fmod(u.y + 40, 2.0f) < 0.55f ? 0.24f : 0.0f;
        float depth = 0.75f + 0.25f * ((u.y + 13) / 26);
        return kCellBlue * depth + Hex(0x6FA8FF) * (0.55f * sheen) +
               Rgb{0.05f, 0.1f, 0.22f} * stripe;
    };
    for (int col = 0; col < 2; ++col)
        for (int row = 0; row < 3; ++row) {
            // Cells are 7.7 wide at a pitch of 8.4, so 0.7 of the frame shows between columns. The
            // right wing's columns start at 22.3 and 30.7, the left wing's at -38 and -29.6.
            float x0 = side > 0 ? 22.3f + col * 8.4f : -38.0f + col * 8.4f;
            float y0 = -11.8f + row * 8;
            c.Fill(Subtract(Box(at(x0, y0), at(x0 + 7.7f, y0 + 7.6f)), cutAway), blue);
        }
}

void DrawStruts(Canvas& c, const Place& at)
{
    for (float side : {-1.0f, 1.0f}) {
        Sdf strut = OrientedBox(at(side * 13, 0), at(side * 22, 0), at(1.7f));
        c.Fill(Outlined(strut, at(0.8f)), kOutline);
        c.Fill(strut, CylinderShade(at(0, 0), {1, 0}, at(1.7f), kSteel));
        // The left hinge is written out rather than mirrored by side, which would swap the minimum
        // and maximum x.
        Sdf hinge = Box(at(side > 0 ? 19 : -21.5f, -3.5f), at(side > 0 ? 21.5f : -19, 3.5f));
        c.Fill(Outlined(hinge, at(0.7f)), kOutline);
        c.Fill(hinge, LinearGradient(at(0, -3.5f), at(0, 3.5f), Hex(0xB8C0CC), kDarkSteel));
    }
}

void DrawDish(Canvas& c, const Place& at, bool bent)
{
    // A bent dish leans to the right and sags.
    float tilt = bent ? 0.42f : 0.0f;
    Vec2 pivot = at(0, -18);
    // Turns a design point around the pivot and returns pixels. Subtracting at(0, 0) leaves only
    // the scaled offset, so the canvas position is not rotated as well. With no tilt, P(x, y)
    // equals at(x, y).
    auto P = [&](float x, float y) { return pivot + Rotate(at(x, y + 18) - at(0, 0), tilt); };

    Sdf mast = Capsule(P(0, -18), P(0, -28), at(1.3f));
    c.Fill(Outlined(mast, at(0.8f)), kOutline);
    c.Fill(mast, CylinderShade(P(0, -23), P(0, -28) - P(0, -18), at(1.3f), kSteel));

    // Bowl: lower half of an ellipse below the rim line, seen a little from above.
    Vec2 rimCentre = P(0, -31);
    Vec2 axis = Normalise(P(1, -31) - rimCentre);
    // A quarter turn from the rim's axis: (1, 0) gives (0, 1), which points down towards the mast.
    // Bowl and rim measure in these two directions, so both lean with the dish.
    Vec2 down{-axis.y, axis.x};
    Sdf bowl = [=](Vec2 p) {
        Vec2 q = p - rimCentre;
        Vec2 local{Dot(q, axis), Dot(q, down)};
        float ellipse = (Length({local.x / at(10.5f), local.y / at(6.5f)}) - 1) * at(6.5f);
        // The second term is positive above the rim line, so the maximum keeps only the lower half
        // of the ellipse.
        return std::max(ellipse, -local.y);
    };
    Sdf rim = [=](Vec2 p) {
        Vec2 q = p - rimCentre;
        Vec2 local{Dot(q, axis), Dot(q, down)};
        return (Length({local.x / at(10.5f), local.y / at(3.2f)}) - 1) * at(3.2f);
    };
    c.Fill(Outlined(Union(bowl, rim), at(0.9f)), kOutline);
    c.Fill(bowl, LinearGradient(P(-10, -31), P(10, -31), Hex(0xF2F4F8), Hex(0x7C8596)));
    c.Fill(rim, LinearGradient(P(-10, -31), P(10, -31), Hex(0x566074), Hex(0xA9B2C2)));
    // The rim shrunk by one unit is the hollow of the dish; the fill beneath stays visible around
    // it as the lip.
    c.Fill(Offset(rim, -at(1.0f)), RadialGradient(rimCentre, at(9), Hex(0x3A4456), Hex(0x8892A4)));

    Sdf feed = Capsule(P(0, -31), P(0, -37.5f), at(0.7f));
    c.Fill(Outlined(feed, at(0.6f)), kOutline);
    c.Fill(feed, kSteel);
    c.Glow(Circle(P(0, -38), at(0.8f)), Hex(0xFF3030), at(1.6f), 0.9f);
    c.Fill(Circle(P(0, -38), at(1.1f)), Hex(0xFF6A50));
}

void DrawEngine(Canvas& c, const Place& at)
{
    Sdf module = RoundedBox(at(-6.5f, 15), at(6.5f, 22), at(1));
    Sdf bell = Polygon({at(-4.5f, 21.5f), at(4.5f, 21.5f), at(7.5f, 31), at(-7.5f, 31)});
    // Module and bell share one outline, so no dark line crosses their joint. The module is filled
    // after the bell and covers its top edge.
    c.Fill(Outlined(Union(module, bell), at(0.9f)), kOutline);
    c.Fill(bell, CylinderShade(at(0, 26), {0, 1}, at(7), Hex(0x8A7F74)));
    c.Fill(Box(at(-7.6f, 29.6f), at(7.6f, 31)), Hex(0x3A3430));
    c.Fill(module, LinearGradient(at(-6, 15), at(6, 22), Hex(0xE6E9EE), Hex(0x7A8394)));
    // Whip antennas on the lower corners.
    for (float side : {-1.0f, 1.0f}) {
        Sdf whip = Capsule(at(side * 12, 12), at(side * 21, 25), at(0.55f));
        c.Fill(Outlined(whip, at(0.6f)), kOutline);
        c.Fill(whip, kSteel);
        c.Fill(Outlined(Circle(at(side * 21.5f, 25.8f), at(1.5f)), at(0.6f)), kOutline);
        c.Fill(Circle(at(side * 21.5f, 25.8f), at(1.5f)),
               SphereShade(at(side * 21.5f, 25.8f), at(1.5f), Hex(0x55C8FF)));
    }
}

void DrawBody(Canvas& c, const Place& at)
{
    // Starting at an eighth of pi turns flat faces, not corners, towards the wings, the dish and
    // the engine. Those faces lie 18.5 * cos(22.5 degrees), about 17.1, from the centre.
    Sdf octagon = Polygon(RegularPolygon(at(0, 0), at(18.5f), 8, kPi / 8));
    c.Fill(Outlined(octagon, at(1.0f)), kOutline);
    Paint foil = [&](Vec2 p) {
        Vec2 u = at.Design(p);
        float crinkle = 0.72f + 0.55f * Fbm(u * 0.42f, 77, 3);
        Rgb lit = SphereShade(at(0, 0), at(26), kGold, 10)(p);
        return lit * crinkle;
    };
    c.Fill(octagon, foil);
    // Bevel: a lighter inner edge on the lit side.
    Sdf inner = Polygon(RegularPolygon(at(0, 0), at(16.8f), 8, kPi / 8));
    c.Fill(Subtract(octagon, inner),
           LinearGradient(at(-14, -14), at(14, 14), Hex(0xFFE7A8), Hex(0x6A4310)), 0.55f);
    // Radiator plates on the four diagonal faces.
    for (int i = 0; i < 4; ++i) {
        // 45, 135, 225 and 315 degrees, the middles of the diagonal faces.
        float angle = kPi / 4 + i * kPi / 2;
        Vec2 dir = FromAngle(angle);
        Sdf plate = OrientedBox(at(0, 0) + dir * at(12.6f), at(0, 0) + dir * at(16.4f), at(3.6f));
        c.Fill(Outlined(plate, at(0.5f)), kOutline, 0.8f);
        c.Fill(plate, LinearGradient(at(-12, -12), at(12, 12), Hex(0xF4F6FA), Hex(0x8D96A6)));
    }
    // The turret mount the gun sits on.
    c.Fill(Ring(at(0, 0), at(11.2f), at(1.4f)),
           LinearGradient(at(-11, -11), at(11, 11), Hex(0xD0D6E0), Hex(0x3C4352)));
    c.Fill(Circle(at(0, 0), at(9.8f)), Hex(0x1E222C));
}

// Walks a random path in design units and draws each step clipped to the hull. The generator is
// shared by all cracks, so one more or one fewer draw from it here moves every crack that follows.
void DrawCrack(Canvas& c, const Place& at, Rng& rng, const Sdf& clip)
{
    Vec2 p{rng.Range(-34, 34), rng.Range(-12, 12)};
    // The first start point may fall anywhere across the wings; about a third of the cracks are
    // moved to the body instead.
    if (rng.Unit() < 0.35f) p = Vec2{rng.Range(-15, 15), rng.Range(-15, 15)};
    float heading = rng.Range(0, 2 * kPi);
    int segments = 3 + rng.Below(3);
    for (int i = 0; i < segments; ++i) {
        heading += rng.Range(-0.9f, 0.9f);
        Vec2 q = p + FromAngle(heading) * rng.Range(2.5f, 5.0f);
        Sdf line = Intersect(Capsule(at(p.x, p.y), at(q.x, q.y), at(0.42f)), clip);
        Sdf light = Intersect(
            Capsule(at(p.x + 0.7f, p.y + 0.7f), at(q.x + 0.7f, q.y + 0.7f), at(0.3f)), clip);
        // The pale copy, shifted by 0.7 on both axes, goes down first so that the dark line stays
        // whole where they overlap.
        c.Fill(light, Hex(0xE8ECF4), 0.45f);
        c.Fill(line, Hex(0x07080C), 0.95f);
        // Branch now and then.
        if (rng.Unit() < 0.3f) {
            // The branch leaves from p, the start of the current segment, so this must run before
            // p moves on.
            Vec2 b = p + FromAngle(heading + rng.Range(0.8f, 1.4f)) * rng.Range(2, 3.5f);
            c.Fill(Intersect(Capsule(at(p.x, p.y), at(b.x, b.y), at(0.33f)), clip), Hex(0x07080C),
                   0.85f);
        }
        p = q;
    }
}

void DrawScorch(Canvas& c, const Place& at, Rng& rng)
{
    Vec2 centre{rng.Range(-30, 30), rng.Range(-14, 14)};
    if (rng.Unit() < 0.5f) centre = {rng.Range(-12, 12), rng.Range(-12, 12)};
    float radius = rng.Range(3.5f, 7.0f);
    // Seeding the noise from the position gives each burn an edge of its own that is the same in
    // every frame.
    uint32_t seed = HashInts(static_cast<int>(centre.x * 10), static_cast<int>(centre.y * 10), 5);
    Sdf patch = [=](Vec2 p) {
        Vec2 u = at.Design(p);
        float wobble = 0.55f + 0.9f * Fbm(u * 0.35f, seed, 3);
        // The distance is worked out in design units, so it is multiplied by the scale to give the
        // pixels an Sdf promises.
        return (Length(u - centre) - radius * wobble) * at.scale;
    };
    c.Darken(patch, 0.82f, at(3.5f));
}

void DrawSpark(Canvas& c, Vec2 p, float size)
{
    c.AddLight([=](Vec2 q) {
        Vec2 d = q - p;
        float core = std::exp(-Dot(d, d) / (size * size * 0.5f));
        // Each product is one streak, thin along one axis and long along the other, and together
        // they form a cross. The 2.2 does not depend on size, so larger sparks get longer rays,
        // not thicker ones.
        float rays = std::exp(-std::abs(d.x) * 2.2f) * std::exp(-std::abs(d.y) / (size * 1.6f)) +
                     std::exp(-std::abs(d.y) * 2.2f) * std::exp(-std::abs(d.x) / (size * 1.6f));
        float k = std::min(1.0f, core * 1.2f + rays * 0.7f);
        if (k < 0.02f) return Rgba{};
        return Premultiply(Mix(Hex(0xFF9A20), Hex(0xFFFFE0), Clamp01(core * 1.4f)), k);
    });
}

void DrawHole(Canvas& c, const Place& at)
{
    Vec2 centre = at(-13.5f, 6);
    Sdf hole = [=](Vec2 p) {
        Vec2 u = at.Design(p);
        // A noise value of 0.5 gives a radius of 3.6 * (0.7 + 0.3) = 3.6; other values push the
        // edge in or out.
        return (Length(u - Vec2{-13.5f, 6}) - 3.6f * (0.7f + 0.6f * Fbm(u * 0.8f, 31, 2))) *
               at.scale;
    };
    // The order matters: a wide dark halo, then the glow, then the dark core over the middle of
    // both.
    c.Darken(Offset(hole, at(2.5f)), 0.7f, at(2));
    c.Glow(hole, Hex(0xFF6A10), at(1.4f), 0.9f);
    c.Fill(hole, RadialGradient(centre, at(4), Hex(0x2A0A02), Hex(0x080304)));
}

// A loose fragment of the torn wing drifting away.
void DrawFragment(Canvas& c, const Place& at)
{
    std::vector<Vec2> pts = {at(33, 17), at(38.5f, 15.5f), at(39.5f, 21), at(35, 23.5f)};
    Sdf piece = Polygon(pts);
    c.Fill(Outlined(piece, at(0.8f)), kOutline);
    c.Fill(piece, LinearGradient(at(33, 16), at(39, 23), Hex(0x4A74D8), Hex(0x10245C)));
    c.Fill(Capsule(at(33, 17), at(38.5f, 15.5f), at(0.6f)), kSteel);
}

}  // namespace

void DrawSatellite(Canvas& c, Vec2 centre, float scale, int damage)
{
    const Place at{centre, scale};
    const Damage hurt = DamageFor(damage);
    // Nothing is cut away from an intact wing: a shape far outside the frame.
    const Sdf nothing = Circle(at(0, -1000), 1);
    // The first tear takes only a corner of the right wing. The second takes its outer half and
    // also a corner of the left wing.
    Sdf rightCut = hurt.tornWings >= 1 ? TornAway(at, 1, hurt.tornWings >= 2) : nothing;
    Sdf leftCut = hurt.tornWings >= 1 ? TornAway(at, -1, false) : nothing;
    // The line above cuts the left wing for any tear, so a value of 1 has to put it back.
    if (hurt.tornWings == 1) leftCut = nothing;

    // Back to front: the wings cover the outer ends of the struts, and the body, drawn last, hides
    // their inner ends, the top of the engine module and the roots of the antennas.
    DrawStruts(c, at);
    DrawWing(c, at, -1, leftCut);
    DrawWing(c, at, 1, rightCut);
    DrawEngine(c, at);
    DrawDish(c, at, hurt.dishBent);
    DrawBody(c, at);

    if (damage <= 1) return;
    // What is left of the wings, plus the body. Clipping to it keeps cracks off empty space and
    // off the parts torn away.
    Sdf hull = Union(Subtract(Union(WingShape(at, -1), WingShape(at, 1)), Union(leftCut, rightCut)),
                     Polygon(RegularPolygon(at(0, 0), at(18.5f), 8, kPi / 8)));
    // Cracks, burns and sparks each have a generator of their own, so changing the number of one
    // does not move the others.
    Rng rng(20240611);
    for (int i = 0; i < hurt.cracks; ++i) DrawCrack(c, at, rng, hull);
    Rng burns(777);
    for (int i = 0; i < hurt.scorches; ++i) DrawScorch(c, at, burns);
    if (hurt.tornWings >= 1) {
        // Broken spars stick out of the torn edge, still glowing.
        for (float y : {-10.0f, 0.0f, 9.0f}) {
            // The spars start further in for the large tear, at 28 instead of 33, because its edge
            // lies nearer the body.
            Sdf spar = Capsule(at(hurt.tornWings >= 2 ? 28 : 33, y),
                               at(hurt.tornWings >= 2 ? 32 : 36, y + 1.5f), at(0.5f));
            c.Fill(Outlined(spar, at(0.4f)), kOutline);
            c.Fill(spar, kSteel);
        }
        // The torn edge glows where the cut runs through the wing.
        Sdf edge = [cut = rightCut, w = at(0.5f)](Vec2 p) { return std::abs(cut(p)) - w; };
        // The edge shape is a band of half a unit to each side of the cut's outline. Intersecting
        // it with the whole wing drops the sides of the cut polygon that run through empty space.
        c.Glow(Intersect(edge, WingShape(at, 1)), Hex(0xFF7818), at(0.9f), 0.5f);
    }
    if (hurt.tornWings >= 2) DrawFragment(c, at);
    if (hurt.holed) DrawHole(c, at);
    Rng sparks(4242);
    for (int i = 0; i < hurt.sparks; ++i) {
        Vec2 p{sparks.Range(-30, 30), sparks.Range(-16, 16)};
        DrawSpark(c, at(p.x, p.y), at(sparks.Range(1.2f, 2.2f)));
    }
}

Image MakeSatelliteSheet()
{
    std::vector<Canvas> frames;
    for (int i = 0; i < kSatelliteFrames; ++i) {
        frames.emplace_back(kSatelliteFrame, kSatelliteFrame);
        // Frames 0 and 1 both show the intact satellite; from there on the frame number is the
        // damage level. The point (40, 40) is the middle of the 80 x 80 design frame at scale 1.
        DrawSatellite(frames.back(), {40, 40}, 1.0f, i == 0 ? 1 : i);
    }
    return AssembleSheet(frames, kSatelliteFrames);
}
