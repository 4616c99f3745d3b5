// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "cdx/CDXSurface.h"

namespace {

// The paint must not be zero, because new surfaces start as zero and CountPainted counts whatever
// is not.
constexpr uint32_t kPaint = 0x00ABCDEF;

// Every pixel that differs from `background`, as a rectangle (empty when none).
CDXRect Painted(const CDXSurface& s, uint32_t background = 0)
{
    // The rectangle starts inside out, with left and top at the far edges and right and bottom at
    // 0, so the first differing pixel sets all four sides. Right and bottom are exclusive: a
    // single pixel at (4, 4) gives {4, 4, 5, 5}.
    CDXRect r{s.Width(), s.Height(), 0, 0};
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) {
            if (s.Row(y)[x] == background) continue;
            r.left = std::min(r.left, x);
            r.top = std::min(r.top, y);
            r.right = std::max(r.right, x + 1);
            r.bottom = std::max(r.bottom, y + 1);
        }
    }
    // Any hit makes right at least 1, so 0 means that nothing was found. The inside out start
    // value must not be returned, as callers expect all zeros for an empty result.
    if (r.right == 0) return CDXRect{};
    return r;
}

int CountPainted(const CDXSurface& s)
{
    int n = 0;
    for (uint32_t p : s.Pixels()) n += p != 0;
    return n;
}

// One fill on a 20 x 10 surface. All three rectangles include left and top and exclude right and
// bottom.
struct FillBoxCase {
    const char* name;
    CDXRect clip;
    CDXRect box;
    CDXRect expected;  // all zero: nothing drawn
};

class FillBoxTest : public testing::TestWithParam<FillBoxCase> {};

// The bounding rectangle alone would miss holes and the pixel count alone would miss a shift, so
// both are checked. For AcrossClipCorner the clip cuts {6, 5, 12, 9} down to {6, 5, 8, 6}, which
// is 2 pixels.
TEST_P(FillBoxTest, PaintsExactlyTheClippedBox)
{
    const FillBoxCase& c = GetParam();
    CDXSurface s(20, 10);
    s.SetClipRect(c.clip);
    s.FillBox(c.box.left, c.box.top, c.box.right, c.box.bottom, kPaint);
    const CDXRect got = Painted(s);
    EXPECT_EQ(got.left, c.expected.left);
    EXPECT_EQ(got.top, c.expected.top);
    EXPECT_EQ(got.right, c.expected.right);
    EXPECT_EQ(got.bottom, c.expected.bottom);
    // A box paints solidly: its pixel count is its area.
    EXPECT_EQ(CountPainted(s), (got.right - got.left) * (got.bottom - got.top));
}

// This must be the size of the surface made in the test above, so that as a clip it cuts nothing
// off.
const CDXRect kWhole{0, 0, 20, 10};

// Two cases sit right at an exclusive edge: WhollyOutside starts at column 20, the first past the
// surface, and OutsideClip starts at (8, 6), the first point past the clip's corner. An edge taken
// as inclusive would paint there. Inverted boxes draw nothing; their sides are not swapped.
INSTANTIATE_TEST_SUITE_P(
    Cases, FillBoxTest,
    testing::Values(FillBoxCase{"LeftTopInRightBottomOut", kWhole, {2, 3, 5, 7}, {2, 3, 5, 7}},
                    FillBoxCase{"OnePixel", kWhole, {4, 4, 5, 5}, {4, 4, 5, 5}},
                    FillBoxCase{"PastEveryEdge", kWhole, {-5, -5, 100, 100}, {0, 0, 20, 10}},
                    FillBoxCase{"ClippedToClipRect", {3, 2, 8, 6}, {0, 0, 20, 10}, {3, 2, 8, 6}},
                    FillBoxCase{"AcrossClipCorner", {3, 2, 8, 6}, {6, 5, 12, 9}, {6, 5, 8, 6}},
                    FillBoxCase{"EmptyWidth", kWhole, {5, 2, 5, 8}, {}},
                    FillBoxCase{"EmptyHeight", kWhole, {1, 4, 9, 4}, {}},
                    FillBoxCase{"Inverted", kWhole, {9, 8, 2, 1}, {}},
                    FillBoxCase{"WhollyOutside", kWhole, {20, 0, 30, 10}, {}},
                    FillBoxCase{"OutsideClip", {3, 2, 8, 6}, {8, 6, 12, 9}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// The fill stores several pixels a step, aligned, with the row's ends stored on their
// own: every start and width around those steps paints its row's pixels and no others.
TEST(SurfaceTest, FillBoxOfEveryStartAndWidthPaintsOnlyItsPixels)
{
    constexpr int kWidth = 96;
    // Starts 0 to 16 cover each position within a band of 16 pixels and the start of the next. The
    // widths run from 0, which must paint nothing, up to a box that ends exactly at the end of the
    // row.
    for (int left = 0; left < 17; ++left) {
        for (int width = 0; left + width <= kWidth; ++width) {
            CDXSurface s(kWidth, 3);
            // The background has a non-zero top byte while the paint's is zero, so all four bytes
            // of a pixel must be written or left alone. The box is in the middle row, which leaves
            // the rows on both sides to show any spill.
            s.FillSurface(0x11111111);
            s.FillBox(left, 1, left + width, 2, kPaint);
            for (int y = 0; y < 3; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const bool inside = y == 1 && x >= left && x < left + width;
                    ASSERT_EQ(s.Row(y)[x], inside ? kPaint : 0x11111111u)
                        << "box from x " << left << ", " << width << " wide: pixel " << x << ","
                        << y;
                }
            }
        }
    }
}

// Rows start on a cache line wherever the width is a multiple of 16 pixels, in copies
// too: a fill's bands of 16 columns then start on a vector step (the browser's allocator
// alone gives only 8-byte alignment).
TEST(SurfaceTest, RowsOfWholeBandsStartOnACacheLine)
{
    // At 4 bytes a pixel these rows take 64, 192 and 3200 bytes, all multiples of 64. Once the
    // first row is aligned, the others follow.
    for (const int width : {16, 48, 800}) {
        const CDXSurface made(width, 5);
        const CDXSurface copied(made);
        // The target starts at 3 x 1, a size that needs far less room, so the assignment cannot
        // simply keep its old storage and has to align the new one.
        CDXSurface assigned(3, 1);
        assigned = made;
        for (const CDXSurface* s : {&made, &copied, &std::as_const(assigned)}) {
            for (int y = 0; y < s->Height(); ++y) {
                EXPECT_EQ(reinterpret_cast<uintptr_t>(s->Row(y)) % 64, 0u)
                    << width << " wide, row " << y;
            }
        }
    }
}

TEST(SurfaceTest, ClipRectStaysInsideTheSurface)
{
    CDXSurface s(20, 10);
    EXPECT_EQ(s.ClipRect().right, 20);
    EXPECT_EQ(s.ClipRect().bottom, 10);

    s.SetClipRect({-4, -4, 50, 50});
    EXPECT_EQ(s.ClipRect().left, 0);
    EXPECT_EQ(s.ClipRect().top, 0);
    EXPECT_EQ(s.ClipRect().right, 20);
    EXPECT_EQ(s.ClipRect().bottom, 10);

    // An inverted request clips everything away instead of turning inside out.
    s.SetClipRect({12, 8, 4, 2});
    // Only the order of the edges is checked, as an empty clip may lie anywhere. The fill of the
    // whole surface then proves that it lets nothing through.
    EXPECT_GE(s.ClipRect().right, s.ClipRect().left);
    EXPECT_GE(s.ClipRect().bottom, s.ClipRect().top);
    s.FillBox(0, 0, 20, 10, kPaint);
    EXPECT_EQ(CountPainted(s), 0);
}

TEST(SurfaceTest, FillSurfaceCoversEverythingWhateverTheClip)
{
    CDXSurface s(7, 5);
    // The clip covers just 4 of the 35 pixels, so a fill that obeyed it would fail at the very
    // first pixel.
    s.SetClipRect({2, 2, 4, 4});
    s.FillSurface(0xFFFFFF);
    for (uint32_t p : s.Pixels()) ASSERT_EQ(p, 0xFFFFFFu);
}

TEST(SurfaceTest, PlotPixelNeedsALockAndHonoursTheClip)
{
    CDXSurface s(10, 10);
    s.PlotPixel(1, 1, kPaint);
    EXPECT_EQ(s.Row(1)[1], 0u) << "unlocked plots are dropped";

    ASSERT_EQ(s.LockPixels(), 0);
    s.PlotPixel(1, 1, kPaint);
    EXPECT_EQ(s.Row(1)[1], kPaint);

    // The clip is {2, 2, 8, 8}: (2, 2) and (7, 7) are its first and last pixels, and 8 is already
    // outside. Points such as (1, 5) lie on the surface but not in the clip, and the last ones are
    // off the surface, where an unchecked write would hit other memory.
    const struct {
        int x, y;
        bool drawn;
    } points[] = {{2, 2, true},   {7, 7, true},       {8, 5, false},  {5, 8, false},
                  {1, 5, false},  {5, 1, false},      {-1, 5, false}, {5, -1, false},
                  {10, 5, false}, {-1211, 300, false}};
    for (const auto& p : points) {
        // A new surface for each point means the count can only be 0 or 1, and a point painted in
        // the wrong place counts as well.
        CDXSurface fresh(10, 10);
        fresh.SetClipRect({2, 2, 8, 8});
        fresh.LockPixels();
        fresh.PlotPixel(p.x, p.y, kPaint);
        EXPECT_EQ(CountPainted(fresh), p.drawn ? 1 : 0) << p.x << "," << p.y;
    }
}

TEST(SurfaceTest, LocksAreCounted)
{
    CDXSurface s(4, 4);
    // Locks nest: two locks need two unlocks, and plots are accepted while the count is above
    // zero.
    s.LockPixels();
    s.LockPixels();
    s.UnlockPixels();
    EXPECT_EQ(s.LockCount(), 1);
    s.PlotPixel(0, 0, kPaint);
    EXPECT_EQ(s.Row(0)[0], kPaint) << "still locked once";
    s.UnlockPixels();
    s.UnlockPixels();  // one too many: ignored
    EXPECT_EQ(s.LockCount(), 0);
    s.PlotPixel(1, 0, kPaint);
    EXPECT_EQ(s.Row(0)[1], 0u);
    // Had the extra unlock taken the count to -1, this lock would bring it only to 0, and the
    // plots after it would be dropped.
    s.LockPixels();
    EXPECT_EQ(s.LockCount(), 1) << "an extra unlock must not leave a debt";
}

}  // namespace
