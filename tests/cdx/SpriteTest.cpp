// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "cdx/TestSupport.h"

namespace {

using cdxtest::BmpSpec;
using cdxtest::BuildBmp;
using cdxtest::Gradient;

// Neither colour can occur in an untouched Gradient sheet, whose pixels are 0x40YYXX. A background
// pixel after a draw therefore means that nothing was written there.
constexpr uint32_t kKey = 0x00FF00FF;
constexpr uint32_t kBackground = 0x00010203;

// Loading a sheet needs a created screen, so the fixture makes a headless one along with a
// temporary folder for the pictures. The members are built in the order declared: the
// configuration first, so that the mode is set before the screen is created in the constructor
// body.
class SpriteTest : public testing::Test {
protected:
    SpriteTest() : config_(cdx::DisplayMode::Headless)
    {
        // EXPECT is used because an ASSERT returns from the function on failure, which a
        // constructor does not allow.
        EXPECT_EQ(screen_.CreateFullScreen(nullptr, 800, 600, 32, 0), 0);
    }

    std::string Save(const std::string& name, const BmpSpec& spec)
    {
        const std::string path = dir_.File(name);
        cdxtest::WriteFile(path, BuildBmp(spec));
        return path;
    }

    cdxtest::ConfigGuard config_;
    cdxtest::TempDir dir_;
    CDXScreen screen_;
};

TEST_F(SpriteTest, LoadSheetResults)
{
    const std::string good = Save("good.bmp", Gradient(40, 30));
    const std::string tiny = Save("tiny.bmp", Gradient(8, 8));
    std::vector<uint8_t> broken = BuildBmp(Gradient(40, 30));
    // Half of the bytes are dropped, so the picture data stops short of the size the file
    // declares. The load must notice this and not deliver a partly filled sheet.
    broken.resize(broken.size() / 2);
    const std::string half = dir_.File("half.bmp");
    cdxtest::WriteFile(half, broken);
    // This one exists but has no display behind it, unlike the null pointer in the table. Both
    // must give the same result.
    CDXScreen notCreated;

    // Each row spoils one argument of the last, good one. The tiny 8 x 8 sheet is tried with 9 x 8
    // and with 8 x 9 frames, so that width and height are each tested on their own.
    const struct {
        const char* what;
        CDXScreen* screen;
        std::string file;
        int frameWidth, frameHeight;
        int expected;
    } cases[] = {
        {"no file name", &screen_, "", 10, 10, kSheetNoFileName},
        {"no screen", nullptr, good, 10, 10, kSheetNoDisplay},
        {"screen never created", &notCreated, good, 10, 10, kSheetNoDisplay},
        {"missing file", &screen_, dir_.File("none.bmp"), 10, 10, kSheetUnreadable},
        {"a folder", &screen_, dir_.Path().string(), 10, 10, kSheetUnreadable},
        {"truncated picture", &screen_, half, 10, 10, kSheetUnreadable},
        {"picture narrower than a frame", &screen_, tiny, 9, 8, kSheetUnreadable},
        {"picture lower than a frame", &screen_, tiny, 8, 9, kSheetUnreadable},
        {"zero frame size", &screen_, good, 0, 10, kSheetUnreadable},
        {"good", &screen_, good, 10, 10, kSheetLoaded},
    };
    for (const auto& c : cases) {
        // A sprite takes only one sheet, so each case needs a new one. Reusing it would give
        // kSheetAlreadyLoaded in any case after a good load.
        CDXSprite sprite;
        EXPECT_EQ(sprite.LoadSheet(c.screen, c.file, c.frameWidth, c.frameHeight), c.expected)
            << c.what;
        EXPECT_EQ(sprite.Tile().Loaded(), c.expected == kSheetLoaded) << c.what;
        // Only an unreadable sheet has to leave a message with the file name. For a missing name
        // or display, the result code is all that is checked.
        if (c.expected == kSheetUnreadable) {
            EXPECT_NE(sprite.Tile().LoadError().find(c.file), std::string::npos)
                << c.what << ": the reason names the file: " << sprite.Tile().LoadError();
        }
    }

    CDXSprite twice;
    ASSERT_EQ(twice.LoadSheet(&screen_, good, 10, 10), kSheetLoaded);
    // The second call asks for 5 x 5 frames, so had it replaced the first load, the frame width
    // read next would be 5 and not 10.
    EXPECT_EQ(twice.LoadSheet(&screen_, good, 5, 5), kSheetAlreadyLoaded);
    EXPECT_EQ(twice.Tile().FrameWidth(), 10) << "the first load stands";
}

TEST_F(SpriteTest, FrameCountZeroTakesEveryWholeCell)
{
    // 180 x 25 with 9 x 11 cells: 20 a row, 2 whole rows; the 3 rows left over are unused.
    const std::string path = Save("font.bmp", Gradient(180, 25));
    CDXSprite sprite;
    ASSERT_EQ(sprite.LoadSheet(&screen_, path, 9, 11), kSheetLoaded);
    EXPECT_EQ(sprite.Tile().FramesPerRow(), 20);
    EXPECT_EQ(sprite.Tile().FrameCount(), 40);

    CDXSprite counted;
    // A count given by the caller is taken as it is while the sheet has that many cells. Here
    // there are 40, so 25 is accepted, while 41 below is one too many and the load fails instead
    // of being cut to 40.
    ASSERT_EQ(counted.LoadSheet(&screen_, path, 9, 11, 25), kSheetLoaded);
    EXPECT_EQ(counted.Tile().FrameCount(), 25);
    CDXSprite tooMany;
    EXPECT_EQ(tooMany.LoadSheet(&screen_, path, 9, 11, 41), kSheetUnreadable);
}

TEST_F(SpriteTest, FramesAreNumberedRowByRowFromTheTopLeft)
{
    // Every pixel of the gradient tells where it came from: 0x40YYXX.
    const std::string path = Save("sheet.bmp", Gradient(27, 22));
    CDXSprite sprite;
    ASSERT_EQ(sprite.LoadSheet(&screen_, path, 9, 11), kSheetLoaded);
    // The sheet holds 27 / 9 = 3 columns and 22 / 11 = 2 rows. With more than one of each,
    // counting down the columns instead of along the rows would show.
    ASSERT_EQ(sprite.Tile().FrameCount(), 6);
    for (int frame = 0; frame < 6; ++frame) {
        // The target is exactly one frame in size, so the draw fills it and each pixel can be
        // checked.
        CDXSurface target(9, 11);
        sprite.FrameIndex = frame;
        ASSERT_EQ(sprite.DrawFrame(&target, 0, 0, BltOpaque), 0);
        // Frame 4 starts at x 4 % 3 * 9 = 9 and y 4 / 3 * 11 = 11. Its pixel (2, 3) must then be
        // 0x400E0B, which names column 11 and row 14 of the sheet.
        const uint32_t originX = static_cast<uint32_t>(frame % 3 * 9);
        const uint32_t originY = static_cast<uint32_t>(frame / 3 * 11);
        for (int y = 0; y < 11; ++y) {
            for (int x = 0; x < 9; ++x) {
                ASSERT_EQ(target.Row(y)[x], 0x400000u | ((originY + y) << 8) | (originX + x))
                    << "frame " << frame << " at " << x << "," << y;
            }
        }
    }
}

TEST_F(SpriteTest, AnIndexOutsideTheSheetDrawsNothing)
{
    const std::string path = Save("sheet.bmp", Gradient(20, 10));
    CDXSprite sprite;
    ASSERT_EQ(sprite.LoadSheet(&screen_, path, 10, 10), kSheetLoaded);
    CDXSurface target(30, 30);
    // The sheet has frames 0 and 1, so 2 is the first index past the end. The refusal is -1 for
    // both draw types, and as all draws share one target, a single check after the loop covers
    // them.
    for (int index : {-1, 2, 1000}) {
        sprite.FrameIndex = index;
        EXPECT_EQ(sprite.DrawFrame(&target, 0, 0, BltOpaque), -1) << index;
        EXPECT_EQ(sprite.DrawFrame(&target, 0, 0, BltTransparent), -1) << index;
    }
    for (uint32_t p : target.Pixels()) ASSERT_EQ(p, 0u);

    CDXSprite empty;
    // The frame index was not set here; with no sheet loaded, there is no index that would draw.
    EXPECT_EQ(empty.DrawFrame(&target, 0, 0, BltOpaque), -1) << "no sheet, no frames";
}

// The slow, obviously right draw: one pixel at a time, each tested against the clip.
void ReferenceDraw(const CDXSurface& picture, int sx, int sy, int w, int h, CDXSurface& target,
                   int dx, int dy, const uint32_t* key)
{
    // The right and bottom edges of the clip are exclusive, hence >= there and < on the other two.
    // A pixel outside the clip is skipped before the sheet is read or the target written, so dx
    // and dy may lie anywhere, negative values included.
    const CDXRect& clip = target.ClipRect();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int tx = dx + x;
            const int ty = dy + y;
            if (tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
            const uint32_t p = picture.Row(sy + y)[sx + x];
            // A null key means an opaque draw, in which pixels of the key colour are copied like
            // the rest.
            if (key != nullptr && p == *key) continue;
            target.Row(ty)[tx] = p;
        }
    }
}

// A sheet of two 11 x 7 frames (odd width: the vector loop and its tail both run) with
// key-coloured pixels scattered through it, the corner among them.
BmpSpec KeyedSheet()
{
    BmpSpec spec = Gradient(22, 7);
    // Index 0 is hit, so the corner holds the key and SetTransparentFromCorner will pick it. A row
    // is 22 pixels, one more than a multiple of both 3 and 7, so the keyed columns move one to the
    // left in each row and fall at ever different places in a vector step.
    for (size_t i = 0; i < spec.pixels.size(); ++i) {
        if (i % 3 == 0 || i % 7 == 2) spec.pixels[i] = kKey;
    }
    return spec;
}

TEST_F(SpriteTest, DrawFrameMatchesThePixelByPixelDrawAtEveryEdgeAndCorner)
{
    const std::string path = Save("keyed.bmp", KeyedSheet());
    CDXSprite sprite;
    ASSERT_EQ(sprite.LoadSheet(&screen_, path, 11, 7), kSheetLoaded);
    sprite.SetTransparentFromCorner();
    ASSERT_EQ(sprite.Tile().ColourKey(), kKey);
    // The reference draw reads the loaded picture and not the BmpSpec, so this test is about
    // drawing alone. Loading is covered by the tests above.
    const CDXSurface& picture = *sprite.Tile().Picture();

    // A 30 x 20 target clipped to (4, 3)-(25, 17): positions sweep past every side.
    const CDXRect clip{4, 3, 25, 17};
    // The ranges begin and end with the 11 x 7 frame wholly outside the clip: at x -13 it ends at
    // column -3, and at x 27 it starts beyond 25. At x 0 it covers columns 0 to 10, of which 4 to
    // 10 are drawn, so the copy has to start at column 4 of the frame.
    for (BltType type : {BltOpaque, BltTransparent}) {
        for (int frame = 0; frame < 2; ++frame) {
            for (int y = -9; y <= 19; ++y) {
                for (int x = -13; x <= 27; ++x) {
                    CDXSurface got(30, 20);
                    CDXSurface want(30, 20);
                    // Both targets start with the same non-zero colour, so a pixel skipped for the
                    // key cannot be mistaken for one written as black.
                    got.FillSurface(kBackground);
                    want.FillSurface(kBackground);
                    got.SetClipRect(clip);
                    want.SetClipRect(clip);
                    // Position through PosX/PosY minus a scroll offset.
                    sprite.FrameIndex = frame;
                    // The draw subtracts the offsets passed to it: (x + 5) - 5 is x, and (y - 2) -
                    // (-2) is y. The vertical offset is negative so that both signs are tried.
                    sprite.PosX = x + 5;
                    sprite.PosY = y - 2;
                    // The result is 0 even where the clip leaves nothing to draw. Only a bad frame
                    // index gives -1.
                    ASSERT_EQ(sprite.DrawFrame(&got, 5, -2, type), 0);
                    ReferenceDraw(picture, frame * 11, 0, 11, 7, want, x, y,
                                  type == BltTransparent ? &kKey : nullptr);
                    // The whole surface is compared, not just the clip, so a write past any of its
                    // edges is found as well.
                    ASSERT_TRUE(
                        std::equal(got.Pixels().begin(), got.Pixels().end(), want.Pixels().begin()))
                        << (type == BltOpaque ? "opaque" : "keyed") << " frame " << frame << " at "
                        << x << "," << y;
                }
            }
        }
    }
}

TEST_F(SpriteTest, ColourKeyComesFromEachSheetsOwnCorner)
{
    BmpSpec red = Gradient(4, 4);
    red.pixels[0] = 0xFF0000;
    BmpSpec blue = Gradient(4, 4);
    blue.pixels[0] = 0x0000FF;
    // In a sheet 4 pixels wide, index 5 is column 1 of row 1, the pixel read back as Row(1)[1]
    // below.
    blue.pixels[5] = 0xFF0000;  // red is an ordinary colour on this sheet
    CDXSprite a;
    CDXSprite b;
    ASSERT_EQ(a.LoadSheet(&screen_, Save("red.bmp", red), 4, 4), kSheetLoaded);
    ASSERT_EQ(b.LoadSheet(&screen_, Save("blue.bmp", blue), 4, 4), kSheetLoaded);
    // Loading alone sets no key. It appears only once SetTransparentFromCorner is called.
    EXPECT_FALSE(a.Tile().HasColourKey());
    // Both keys are set before either is checked. If the sprites shared one key, the second call
    // would overwrite the first and ColourKey() would give blue for both.
    a.SetTransparentFromCorner();
    b.SetTransparentFromCorner();
    EXPECT_EQ(a.Tile().ColourKey(), 0xFF0000u);
    EXPECT_EQ(b.Tile().ColourKey(), 0x0000FFu);

    CDXSurface target(4, 4);
    target.FillSurface(kBackground);
    ASSERT_EQ(b.DrawFrame(&target, 0, 0, BltTransparent), 0);
    EXPECT_EQ(target.Row(0)[0], kBackground) << "the key is skipped";
    EXPECT_EQ(target.Row(1)[1], 0xFF0000u) << "another sheet's key is drawn";
    // This goes over the same target, whose corner still holds the background, so the blue read
    // next can only come from this draw.
    ASSERT_EQ(b.DrawFrame(&target, 0, 0, BltOpaque), 0);
    EXPECT_EQ(target.Row(0)[0], 0x0000FFu) << "opaque draws copy the key too";
}

TEST_F(SpriteTest, TransparentDrawOfASheetWithoutKeyCopies)
{
    // SetTransparentFromCorner is left out on purpose in this test: with no key to compare
    // against, the transparent draw must copy every pixel, the corner included, and still return
    // 0.
    BmpSpec spec = Gradient(6, 2);
    const std::string path = Save("plain.bmp", spec);
    CDXSprite sprite;
    ASSERT_EQ(sprite.LoadSheet(&screen_, path, 6, 2), kSheetLoaded);
    CDXSurface target(6, 2);
    target.FillSurface(kBackground);
    ASSERT_EQ(sprite.DrawFrame(&target, 0, 0, BltTransparent), 0);
    for (size_t i = 0; i < spec.pixels.size(); ++i) EXPECT_EQ(target.Pixels()[i], spec.pixels[i]);
}

}  // namespace
