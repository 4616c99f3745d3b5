// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Where a surface remembers it was drawn on, and the fills and copies it repeats only
// there: the pixels must always be those of doing every draw in full.

#include <gtest/gtest.h>

#include <random>
#include <utility>
#include <vector>

#include "cdx/Blit.h"
#include "cdx/CDXSurface.h"
#include "cdx/DrawnBands.h"

namespace {

// The spans a row reports, as (left, right) pairs.
std::vector<std::pair<int, int>> Spans(const cdx::DrawnBands& bands, int y)
{
    std::vector<std::pair<int, int>> spans;
    bands.ForEachSpan(y, [&](int left, int right) { spans.emplace_back(left, right); });
    return spans;
}

TEST(DrawnBands, MarksWholeBandsAndReportsTheirRunsInsideTheWidth)
{
    // 800 columns: bands of 16, the last one cut to the width.
    cdx::DrawnBands bands(800, 4);
    EXPECT_FALSE(bands.Any());
    bands.Mark(5, 1, 6, 2);      // one pixel: its band
    bands.Mark(30, 1, 50, 2);    // bands 1..3
    bands.Mark(799, 1, 800, 3);  // the last column, two rows
    EXPECT_TRUE(bands.Any());
    EXPECT_TRUE(Spans(bands, 0).empty());
    EXPECT_EQ(Spans(bands, 1), (std::vector<std::pair<int, int>>{{0, 64}, {784, 800}}));
    EXPECT_EQ(Spans(bands, 2), (std::vector<std::pair<int, int>>{{784, 800}}));

    bands.Mark(0, 3, 800, 4);  // a whole row
    EXPECT_EQ(Spans(bands, 3), (std::vector<std::pair<int, int>>{{0, 800}}));
    bands.Clear();
    EXPECT_FALSE(bands.Any());
    EXPECT_TRUE(Spans(bands, 3).empty());
}

TEST(DrawnBands, EveryWidthIsCoveredByItsBands)
{
    for (int width : {1, 7, 8, 9, 64, 511, 512, 513, 800, 1920, 16384}) {
        SCOPED_TRACE(width);
        cdx::DrawnBands bands(width, 1);
        bands.Mark(width - 1, 0, width, 1);
        const auto last = Spans(bands, 0);
        ASSERT_EQ(last.size(), 1u);
        EXPECT_EQ(last[0].second, width);
        EXPECT_LE(last[0].first, width - 1);
        bands.Mark(0, 0, width, 1);
        EXPECT_EQ(Spans(bands, 0), (std::vector<std::pair<int, int>>{{0, width}}));
    }
}

// The same draws done plainly, pixel by pixel, with nothing remembered.
class PlainSurface {
public:
    PlainSurface(int width, int height) : width_(width), height_(height), pixels_(width * height) {}
    void Fill(CDXRect r, uint32_t colour)
    {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) pixels_[y * width_ + x] = colour;
        }
    }
    void Copy(const CDXSurface& source, int sx, int sy, CDXRect r)
    {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                pixels_[y * width_ + x] = source.Row(sy + y - r.top)[sx + x - r.left];
            }
        }
    }
    void Keyed(const CDXSurface& source, int sx, int sy, CDXRect r, uint32_t key)
    {
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                const uint32_t p = source.Row(sy + y - r.top)[sx + x - r.left];
                if (p != key) pixels_[y * width_ + x] = p;
            }
        }
    }
    uint32_t& At(int x, int y) { return pixels_[y * width_ + x]; }
    const std::vector<uint32_t>& Pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
};

// Frames as the game draws them, a clear and a panel that repeat, with sprites, points
// and boxes between; now and then a fill of another colour or place, a source that
// changes, a clip, or pixels written directly. After every draw the surface holds what
// plain draws would.
TEST(SurfaceRepeats, RepeatedFillsAndCopiesLeaveThePixelsOfFullOnes)
{
    constexpr int kWidth = 160;
    constexpr int kHeight = 90;
    std::mt19937 random(7);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<uint32_t>(n)); };

    CDXSurface panel(40, kHeight);
    for (uint32_t& p : panel.Pixels()) p = random() & 0xFFFFFF;
    CDXSurface sprite(24, 24);
    for (uint32_t& p : sprite.Pixels()) p = below(3) == 0 ? 0xFF00FF : random() & 0xFFFFFF;

    CDXSurface surface(kWidth, kHeight);
    PlainSurface plain(kWidth, kHeight);
    const CDXRect field{0, 0, 120, kHeight};
    for (int frame = 0; frame < 300; ++frame) {
        SCOPED_TRACE(frame);
        const uint32_t clearColour = below(10) == 0 ? 0x123456 : 0;
        surface.FillBox(field.left, field.top, field.right, field.bottom, clearColour);
        plain.Fill(field, clearColour);
        surface.LockPixels();
        for (int star = 0; star < 20; ++star) {
            const int x = below(kWidth);
            const int y = below(kHeight);
            surface.PlotPixel(x, y, 0xFFFFFF);
            plain.At(x, y) = 0xFFFFFF;
        }
        surface.UnlockPixels();
        for (int i = below(4); i > 0; --i) {
            const int x = below(kWidth + 20) - 20;
            const int y = below(kHeight + 20) - 20;
            cdx::BlitKeyed(sprite, {0, 0, 24, 24}, surface, x, y, 0xFF00FF);
            const CDXRect r{std::max(x, 0), std::max(y, 0), std::min(x + 24, kWidth),
                            std::min(y + 24, kHeight)};
            if (r.left < r.right && r.top < r.bottom) {
                plain.Keyed(sprite, r.left - x, r.top - y, r, 0xFF00FF);
            }
        }
        if (below(8) == 0) {
            const CDXRect box{below(kWidth), below(kHeight), kWidth, kHeight};
            surface.FillBox(box.left, box.top, box.right, box.bottom, 0x00FF00);
            plain.Fill(box, 0x00FF00);
        }
        if (below(20) == 0) {
            panel.Pixels()[below(40 * kHeight)] ^= 0x0F0F0F;  // the panel's picture changes
        }
        if (below(25) == 0) {
            const int at = below(kWidth * kHeight);
            surface.Pixels()[at] = 0xABCDEF;  // reached directly
            plain.At(at % kWidth, at / kWidth) = 0xABCDEF;
        }
        if (below(25) == 0) surface.SetClipRect({0, 0, kWidth, kHeight - 10});
        const CDXRect clip = surface.ClipRect();
        cdx::BlitOpaque(panel, {0, 0, 40, kHeight}, surface, 120, 0);
        plain.Copy(panel, 0, 0, {120, 0, kWidth, clip.bottom});
        surface.SetClipRect({0, 0, kWidth, kHeight});
        // Read through a const view: reaching the pixels to write would end the repeats.
        ASSERT_TRUE(std::ranges::equal(std::as_const(surface).Pixels(), plain.Pixels()));
    }
}

TEST(SurfaceRepeats, TheDrawnBandsHoldEveryChangeSinceTheyWereCleared)
{
    CDXSurface surface(100, 50);
    CDXSurface sprite(10, 10);
    for (uint32_t& p : sprite.Pixels()) p = 0x445566;
    surface.FillSurface(0);
    surface.ClearDrawn();
    ASSERT_NE(surface.Drawn(), nullptr);
    EXPECT_FALSE(surface.Drawn()->Any());

    const CDXSurface& view = surface;
    const std::vector<uint32_t> before(view.Pixels().begin(), view.Pixels().end());
    surface.FillSurface(0);  // repeated: nothing was drawn since, nothing is done
    EXPECT_FALSE(surface.Drawn()->Any());
    surface.LockPixels();
    surface.PlotPixel(3, 4, 1);
    surface.UnlockPixels();
    cdx::BlitKeyed(sprite, {0, 0, 10, 10}, surface, 95, 45, 0);
    surface.FillBox(40, 20, 44, 22, 2);
    const cdx::DrawnBands* drawn = surface.Drawn();
    ASSERT_NE(drawn, nullptr);
    for (int y = 0; y < 50; ++y) {
        std::vector<bool> marked(100, false);
        drawn->ForEachSpan(y, [&](int left, int right) {
            for (int x = left; x < right; ++x) marked[x] = true;
        });
        for (int x = 0; x < 100; ++x) {
            if (view.Row(y)[x] != before[y * 100 + x]) {
                ASSERT_TRUE(marked[x]) << x << "," << y;
            }
        }
    }
    surface.ClearDrawn();

    (void)surface.Pixels();
    EXPECT_EQ(surface.Drawn(), nullptr) << "pixels reached directly may have changed anywhere";
}

}  // namespace
