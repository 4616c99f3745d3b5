// The desktop icon: the satellite and its gun on a dark rounded square of space.
#include "Art.h"
#include "Noise.h"
#include "Sheet.h"

ImageRgba MakeIcon()
{
    const float size = kIconSize;
    const Vec2 centre{size / 2, size / 2};
    Canvas c(kIconSize, kIconSize);
    Sdf tile = RoundedBox({6, 6}, {size - 6, size - 6}, 44);
    c.Fill(tile, RadialGradient(centre - Vec2{20, 30}, 190, Hex(0x1C2A5A), Hex(0x04060E)));
    Rng rng(1999);
    for (int i = 0; i < 70; ++i) {
        Vec2 at{rng.Range(14, size - 14), rng.Range(14, size - 14)};
        float b = rng.Range(0.3f, 0.95f);
        float r = rng.Unit() < 0.15f ? 1.3f : 0.8f;
        c.Fill(Intersect(Circle(at, r), Offset(tile, -4)), Rgb{b, b, b * 1.05f});
    }
    c.Fill(Subtract(tile, Offset(tile, -3)), Hex(0x4A64B8), 0.6f);
    c.Fill(Subtract(Offset(tile, 1.2f), tile), Hex(0x02030A), 0.9f);
    const float scale = 2.6f;
    DrawSatellite(c, centre + Vec2{0, 4}, scale, 1);
    DrawTurret(c, centre + Vec2{0, 4}, scale, 3);

    ImageRgba icon(kIconSize, kIconSize);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) icon.At(x, y) = ToStraightArgb(c.At(x, y));
    return icon;
}
