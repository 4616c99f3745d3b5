// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The generated pictures, read through the game's sheet loader: layouts, colour keys,
// and what each frame must show for the game to look right.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "ArtFixtures.h"
#include "cdx/CDXSprite.h"

namespace art_test {
namespace {

struct SheetCase {
    const char* file;
    int frameWidth;
    int frameHeight;
    int frames;
};

// The sheets the game draws with a colour key, then every sheet.
const SheetCase kKeyedSheets[] = {
    {"korvald.bmp", 80, 80, 6},        {"korvald_gun.bmp", 34, 34, 22},
    {"korvald_enemy.bmp", 34, 34, 17}, {"korvald_explo.bmp", 64, 64, 15},
    {"korvald_energy.bmp", 40, 40, 3},
};
const SheetCase kSheets[] = {
    kKeyedSheets[0],
    kKeyedSheets[1],
    kKeyedSheets[2],
    kKeyedSheets[3],
    kKeyedSheets[4],
    {"korvald_rightside.bmp", 150, 600, 1},
    {"QXBanner.bmp", 468, 60, 1},
};

void PrintTo(const SheetCase& c, std::ostream* out) { *out << c.file; }

std::string CaseName(const testing::TestParamInfo<SheetCase>& info)
{
    std::string name = info.param.file;
    return name.substr(0, name.find('.'));
}

class SheetFileTest : public testing::TestWithParam<SheetCase> {};
class KeyedSheetTest : public testing::TestWithParam<SheetCase> {};

TEST_P(SheetFileTest, LoadsWithItsFrameLayout)
{
    const SheetCase& c = GetParam();
    auto sheet = LoadSheet(c.file, c.frameWidth, c.frameHeight);
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->Tile().FrameCount(), c.frames);
    EXPECT_EQ(sheet->Tile().FrameWidth(), c.frameWidth);
}

TEST_P(KeyedSheetTest, EveryFrameShowsOnTransparentCorners)
{
    const SheetCase& c = GetParam();
    auto sheet = LoadSheet(c.file, c.frameWidth, c.frameHeight);
    ASSERT_TRUE(sheet);
    sheet->SetTransparentFromCorner();
    ASSERT_EQ(sheet->Tile().ColourKey() & 0xFFFFFF, kKey);
    for (int i = 0; i < c.frames; ++i) {
        const FramePixels frame = Frame(*sheet, i);
        const Ink ink = InkOf(frame, kKey);
        EXPECT_GT(ink.count, 0) << c.file << " frame " << i << " is empty";
        EXPECT_LT(ink.count, frame.width * frame.height) << c.file << " frame " << i;
        // Sprites sit inside their frames: no frame corner shows.
        for (auto [x, y] : {std::pair{0, 0},
                            {frame.width - 1, 0},
                            {0, frame.height - 1},
                            {frame.width - 1, frame.height - 1}})
            EXPECT_EQ(frame.At(x, y), kKey) << c.file << " frame " << i << " at " << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Art, SheetFileTest, testing::ValuesIn(kSheets), CaseName);
INSTANTIATE_TEST_SUITE_P(Art, KeyedSheetTest, testing::ValuesIn(kKeyedSheets), CaseName);

// Every picture file is a plain 24-bit bottom-up BMP with a 40-byte info header.
TEST(BitmapFormatTest, EveryPictureIsUncompressed24BitBottomUp)
{
    auto u32 = [](const std::vector<uint8_t>& b, size_t at) {
        return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
               uint32_t{b[at + 3]} << 24;
    };
    for (const char* name : {"korvald.bmp", "korvald_gun.bmp", "korvald_enemy.bmp",
                             "korvald_explo.bmp", "korvald_energy.bmp", "korvald_rightside.bmp",
                             "QXBanner.bmp", "smallfont.bmp", "korvald_Font2.bmp"}) {
        SCOPED_TRACE(name);
        const std::vector<uint8_t> b = ReadBytes(GeneratedArt(name));
        ASSERT_GE(b.size(), 54u);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(u32(b, 2), b.size());
        EXPECT_EQ(u32(b, 10), 54u);
        EXPECT_EQ(u32(b, 14), 40u);
        const int32_t width = static_cast<int32_t>(u32(b, 18));
        const int32_t height = static_cast<int32_t>(u32(b, 22));
        EXPECT_GT(height, 0) << "rows must run bottom-up";
        EXPECT_EQ(b[28] | b[29] << 8, 24);
        EXPECT_EQ(u32(b, 30), 0u);
        const size_t rowBytes = (static_cast<size_t>(width) * 3 + 3) & ~size_t{3};
        EXPECT_EQ(b.size(), 54 + rowBytes * static_cast<size_t>(height));
    }
}

// The turret's barrel points the way its frame number says: 0 left, then clockwise.
TEST(GunSheetTest, TurretFramesPointInTheirDirections)
{
    auto sheet = LoadSheet("korvald_gun.bmp", 34, 34);
    ASSERT_TRUE(sheet);
    const double kDirections[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1},
                                      {1, 0},  {1, 1},   {0, 1},  {-1, 1}};
    for (int d = 0; d < 8; ++d) {
        const Ink ink = InkOf(Frame(*sheet, d), kKey);
        const double dx = ink.centreX - 17, dy = ink.centreY - 17;
        const double len = std::hypot(kDirections[d][0], kDirections[d][1]);
        const double along = (dx * kDirections[d][0] + dy * kDirections[d][1]) / len;
        EXPECT_GT(along, 1.0) << "turret frame " << d << " leans the wrong way";
        EXPECT_GT(along, 0.8 * std::hypot(dx, dy)) << "turret frame " << d;
    }
}

// A shot's frame is long along its heading and thin across it.
TEST(GunSheetTest, ShotFramesLieAlongTheirHeadings)
{
    auto sheet = LoadSheet("korvald_gun.bmp", 34, 34);
    ASSERT_TRUE(sheet);
    for (int d = 0; d < 8; ++d) {
        const FramePixels frame = Frame(*sheet, 8 + d);
        const double angle = M_PI + d * M_PI / 4;
        const double ax = std::cos(angle), ay = std::sin(angle);
        double along = 0, across = 0;
        for (int y = 0; y < 34; ++y)
            for (int x = 0; x < 34; ++x) {
                if (frame.At(x, y) == kKey) continue;
                const double px = x + 0.5 - 17, py = y + 0.5 - 17;
                along = std::max(along, std::abs(px * ax + py * ay));
                across = std::max(across, std::abs(-px * ay + py * ax));
            }
        EXPECT_GT(along, 2 * across) << "shot frame " << 8 + d;
    }
}

// The six puff stages grow and fade: each covers more and is darker than the last.
TEST(GunSheetTest, SmokePuffsGrowAndFade)
{
    auto sheet = LoadSheet("korvald_gun.bmp", 34, 34);
    ASSERT_TRUE(sheet);
    Ink previous = InkOf(Frame(*sheet, 16), kKey);
    for (int i = 17; i <= 21; ++i) {
        const Ink ink = InkOf(Frame(*sheet, i), kKey);
        EXPECT_GT(ink.count, previous.count) << "puff frame " << i << " does not grow";
        EXPECT_LT(ink.brightness, previous.brightness) << "puff frame " << i << " does not fade";
        previous = ink;
    }
}

// The satellite sits centred on (40, 40) so the gun, drawn at the same centre, lands
// on its body; damage darkens it level by level.
TEST(SatelliteSheetTest, CentredAndDarkeningWithDamage)
{
    auto sheet = LoadSheet("korvald.bmp", 80, 80);
    ASSERT_TRUE(sheet);
    const Ink intact = InkOf(Frame(*sheet, 1), kKey);
    EXPECT_NEAR((intact.left + intact.right) / 2.0, 39.5, 1.0);
    EXPECT_NE(Frame(*sheet, 1).At(40, 40), kKey) << "nothing under the gun";
    EXPECT_EQ(Frame(*sheet, 0).pixels, Frame(*sheet, 1).pixels);
    double brightness = intact.brightness;
    for (int level = 2; level <= 5; ++level) {
        const Ink ink = InkOf(Frame(*sheet, level), kKey);
        EXPECT_LT(ink.brightness, brightness) << "damage level " << level;
        brightness = ink.brightness;
    }
}

// Each kind loops through four different frames, and the kinds differ in colour.
TEST(EnemySheetTest, ThreeKindsOfFourDistinctFrames)
{
    auto sheet = LoadSheet("korvald_enemy.bmp", 34, 34);
    ASSERT_TRUE(sheet);
    double mean[3][3] = {};
    for (int kind = 0; kind < 3; ++kind) {
        int count = 0;
        for (int step = 0; step < 4; ++step) {
            const int index = 5 + kind * 4 + step;
            const FramePixels frame = Frame(*sheet, index);
            const FramePixels next = Frame(*sheet, 5 + kind * 4 + (step + 1) % 4);
            EXPECT_NE(frame.pixels, next.pixels) << "frame " << index << " does not animate";
            for (uint32_t p : frame.pixels)
                if (p != kKey) {
                    mean[kind][0] += (p >> 16) & 0xFF;
                    mean[kind][1] += (p >> 8) & 0xFF;
                    mean[kind][2] += p & 0xFF;
                    ++count;
                }
        }
        for (double& channel : mean[kind]) channel /= count;
    }
    auto distance = [&](int a, int b) {
        return std::hypot(mean[a][0] - mean[b][0], mean[a][1] - mean[b][1],
                          mean[a][2] - mean[b][2]);
    };
    EXPECT_GT(distance(0, 1), 40);
    EXPECT_GT(distance(1, 2), 40);
    EXPECT_GT(distance(0, 2), 40);
}

// The explosion flashes brightest first, swells, and ends dim.
TEST(ExplosionSheetTest, FlashesGrowsAndFades)
{
    auto sheet = LoadSheet("korvald_explo.bmp", 64, 64);
    ASSERT_TRUE(sheet);
    const Ink flash = InkOf(Frame(*sheet, 0), kKey);
    const Ink fireball = InkOf(Frame(*sheet, 5), kKey);
    const Ink last = InkOf(Frame(*sheet, 14), kKey);
    EXPECT_GT(fireball.count, flash.count);
    EXPECT_GT(flash.brightness, fireball.brightness);
    EXPECT_LT(last.brightness, fireball.brightness / 2);
}

// The game fills x 265..384, y 574..583 with its heat bar: rows 15..24 of the three
// middle pieces. They must frame that slot: a dark channel in a solid rim.
TEST(GaugeSheetTest, MiddlePieceFramesTheHeatBarSlot)
{
    auto sheet = LoadSheet("korvald_energy.bmp", 40, 40);
    ASSERT_TRUE(sheet);
    const FramePixels middle = Frame(*sheet, 1);
    const FramePixels left = Frame(*sheet, 0);
    for (int x = 0; x < 40; ++x) {
        for (int y = 10; y < 30; ++y) EXPECT_NE(middle.At(x, y), kKey) << x << "," << y;
        for (int y = 15; y < 25; ++y) {
            const uint32_t p = middle.At(x, y);
            EXPECT_LT(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF), 3 * 80)
                << "channel not dark at " << x << "," << y;
        }
    }
    // The end pieces meet the middle ones: the left end's right column is drawn.
    for (int y = 12; y < 28; ++y) EXPECT_NE(left.At(39, y), kKey) << y;
}

// The banner is shown on a white screen and must blend into it at its edges.
TEST(BannerTest, EdgesAreWhite)
{
    auto sheet = LoadSheet("QXBanner.bmp", 468, 60);
    ASSERT_TRUE(sheet);
    const FramePixels banner = Frame(*sheet, 0);
    for (int x = 0; x < 468; ++x) {
        EXPECT_EQ(banner.At(x, 0), 0xFFFFFFu);
        EXPECT_EQ(banner.At(x, 59), 0xFFFFFFu);
    }
    EXPECT_LT(InkOf(banner, 0xFFFFFF).count, 468 * 60 / 2);
    EXPECT_GT(InkOf(banner, 0xFFFFFF).count, 468 * 60 / 20);
}

}  // namespace
}  // namespace art_test
