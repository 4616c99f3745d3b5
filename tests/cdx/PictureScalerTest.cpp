// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The window's own scaler against SDL's software renderer, which drew the window before:
// the same output, pixel for pixel, for every size and scaling mode the window uses.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "cdx/sdl/PictureScaler.h"

namespace {

using cdx::PictureRect;
using cdx::PictureScaler;
using cdx::ScaleFilter;
using cdx::ScreenRect;

struct SurfaceFree {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceFree>;

SurfacePtr MakeSurface(int width, int height)
{
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888));
}

// The surface's pixels as the scaler's output.
cdx::PixelsOut PixelsOf(SDL_Surface* surface)
{
    return {static_cast<uint32_t*>(surface->pixels), surface->w, surface->h, surface->pitch / 4};
}

uint32_t PixelAt(const SDL_Surface* surface, int x, int y)
{
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(surface->pixels) +
                                             y * surface->pitch)[x] &
           0xFFFFFF;
}

// A picture of noise with smooth stretches and hard edges, no pixel of it black, so
// that a misplaced edge of the picture shows.
std::vector<uint32_t> TestPicture(int width, int height)
{
    std::mt19937 random(7);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const uint32_t noise = random() & 0xFFFFFF;
            const uint32_t ramp = ((x * 255 / width) << 16) | ((y * 255 / height) << 8) | 0x40;
            pixels[static_cast<size_t>(y) * width + x] =
                ((x / 3 + y / 5) % 4 == 0 ? noise : ramp) | 0x010101;
        }
    }
    return pixels;
}

// What the window showed before: SDL's software renderer with the picture as its
// logical size, drawing into an output of outWidth x outHeight.
SurfacePtr DrawnBySdl(const std::vector<uint32_t>& picture, int width, int height, int outWidth,
                      int outHeight, bool whole, ScaleFilter filter)
{
    SurfacePtr out = MakeSurface(outWidth, outHeight);
    SDL_FillRect(out.get(), nullptr, 0x123456);  // what a fresh window might hold
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(out.get());
    EXPECT_NE(renderer, nullptr) << SDL_GetError();
    SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                             SDL_TEXTUREACCESS_STREAMING, width, height);
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_RenderSetLogicalSize(renderer, width, height);
    SDL_RenderSetIntegerScale(renderer, whole ? SDL_TRUE : SDL_FALSE);
    SDL_SetTextureScaleMode(
        texture, filter == ScaleFilter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_UpdateTexture(texture, nullptr, picture.data(), width * 4);
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    return out;
}

struct Case {
    int width, height, outWidth, outHeight;
    bool whole;
    ScaleFilter filter;
};

std::string Name(const Case& c)
{
    return std::to_string(c.width) + "x" + std::to_string(c.height) + " on " +
           std::to_string(c.outWidth) + "x" + std::to_string(c.outHeight) +
           (c.whole ? " whole" : "") + (c.filter == ScaleFilter::Linear ? " linear" : " nearest");
}

TEST(PictureScaler, DrawsWhatSdlsSoftwareRendererDrew)
{
    const Case cases[] = {
        // Full screen on common desktops: smooth (the automatic choice) and sharp.
        {800, 600, 1920, 1080, false, ScaleFilter::Linear},
        {800, 600, 1920, 1080, false, ScaleFilter::Nearest},
        {800, 600, 1920, 1080, true, ScaleFilter::Nearest},
        {800, 600, 1366, 768, false, ScaleFilter::Linear},
        {800, 600, 2560, 1440, true, ScaleFilter::Nearest},
        {800, 600, 1280, 1024, false, ScaleFilter::Linear},  // bars above and below
        // Windows: one to one, whole steps, odd sizes the player dragged, smaller than
        // the picture, the same aspect.
        {800, 600, 800, 600, true, ScaleFilter::Nearest},
        {800, 600, 1600, 1200, true, ScaleFilter::Nearest},
        {800, 600, 1000, 700, false, ScaleFilter::Linear},
        {800, 600, 1001, 777, false, ScaleFilter::Nearest},
        {800, 600, 901, 1103, false, ScaleFilter::Linear},
        {800, 600, 600, 450, false, ScaleFilter::Nearest},
        {800, 600, 613, 457, false, ScaleFilter::Linear},
        {800, 600, 1200, 900, false, ScaleFilter::Linear},
        // Small pictures, where every edge column and row counts.
        {7, 5, 23, 17, false, ScaleFilter::Linear},
        // The same columns as the last, other rows: the scaler's kept tables must follow.
        {7, 3, 23, 17, false, ScaleFilter::Linear},
        {2, 2, 9, 9, false, ScaleFilter::Linear},
        {5, 3, 4, 3, false, ScaleFilter::Linear},
        {7, 5, 23, 17, false, ScaleFilter::Nearest},
    };
    PictureScaler scaler;  // one scaler throughout, as the window keeps one
    for (const Case& c : cases) {
        const std::vector<uint32_t> picture = TestPicture(c.width, c.height);
        const SurfacePtr expected =
            DrawnBySdl(picture, c.width, c.height, c.outWidth, c.outHeight, c.whole, c.filter);
        SurfacePtr actual = MakeSurface(c.outWidth, c.outHeight);
        SDL_FillRect(actual.get(), nullptr, 0x654321);
        scaler.ForgetOutput();  // a new output may come at the last one's address
        const ScreenRect rect = PictureRect(c.outWidth, c.outHeight, c.width, c.height, c.whole);
        scaler.Draw(
            {picture.data(), c.width, c.height, c.width},
            {static_cast<uint32_t*>(actual->pixels), c.outWidth, c.outHeight, actual->pitch / 4},
            rect, c.filter);
        int wrong = 0;
        std::string first;
        for (int y = 0; y < c.outHeight; ++y) {
            const auto* e = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(expected->pixels) + y * expected->pitch);
            const auto* a = reinterpret_cast<const uint32_t*>(
                static_cast<const uint8_t*>(actual->pixels) + y * actual->pitch);
            for (int x = 0; x < c.outWidth; ++x) {
                // The window ignores the top byte.
                if ((e[x] & 0xFFFFFF) == (a[x] & 0xFFFFFF)) continue;
                if (wrong++ == 0) {
                    first = "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                            "): SDL " + std::to_string(e[x] & 0xFFFFFF) + ", ours " +
                            std::to_string(a[x] & 0xFFFFFF);
                }
            }
        }
        EXPECT_EQ(wrong, 0) << Name(c) << " (rect " << rect.x << "," << rect.y << " " << rect.w
                            << "x" << rect.h << "): " << first;
    }
}

// A window drawn frame after frame: the scaler paints the black once per output and
// rectangle; switching modes in the same output must leave nothing of the last picture.
TEST(PictureScaler, FramesInOneOutputShowOnlyTheLastPicture)
{
    constexpr int kWidth = 80;
    constexpr int kHeight = 60;
    constexpr int kOutWidth = 192;
    constexpr int kOutHeight = 108;
    std::vector<uint32_t> picture = TestPicture(kWidth, kHeight);
    SurfacePtr out = MakeSurface(kOutWidth, kOutHeight);
    SDL_FillRect(out.get(), nullptr, 0x654321);
    const cdx::PixelsOut pixels = PixelsOf(out.get());
    PictureScaler scaler;
    struct Frame {
        bool whole;
        ScaleFilter filter;
    };
    // Sharp in whole steps, then smooth filling the screen, then sharp filling it.
    const Frame frames[] = {{true, ScaleFilter::Nearest},
                            {false, ScaleFilter::Linear},
                            {false, ScaleFilter::Linear},
                            {false, ScaleFilter::Nearest},
                            {true, ScaleFilter::Nearest}};
    int number = 0;
    for (const Frame& f : frames) {
        for (uint32_t& p : picture) p ^= 0x102030;  // each frame a different picture
        scaler.Draw({picture.data(), kWidth, kHeight, kWidth}, pixels,
                    PictureRect(kOutWidth, kOutHeight, kWidth, kHeight, f.whole), f.filter);
        const SurfacePtr expected =
            DrawnBySdl(picture, kWidth, kHeight, kOutWidth, kOutHeight, f.whole, f.filter);
        int wrong = 0;
        for (int y = 0; y < kOutHeight; ++y) {
            for (int x = 0; x < kOutWidth; ++x) {
                wrong += PixelAt(expected.get(), x, y) != PixelAt(out.get(), x, y);
            }
        }
        EXPECT_EQ(wrong, 0) << "frame " << number;
        ++number;
    }
}

// Unscaled, with the bands drawn since the last frame, the scaler copies only pixels
// that differ, reports where it did, and the output is what a full draw would leave. A
// band drawn on but unchanged is not reported; an output drawn anew is reported whole.
TEST(PictureScaler, UnscaledFramesCopyOnlyWhatChangedAndSaySo)
{
    constexpr int kWidth = 100;
    constexpr int kHeight = 40;
    constexpr int kOutWidth = 120;
    constexpr int kOutHeight = 50;
    std::vector<uint32_t> picture = TestPicture(kWidth, kHeight);
    SurfacePtr out = MakeSurface(kOutWidth, kOutHeight);
    const cdx::PixelsOut pixels = PixelsOf(out.get());
    const ScreenRect rect = PictureRect(kOutWidth, kOutHeight, kWidth, kHeight, true);
    ASSERT_EQ(rect.w, kWidth);
    const cdx::PixelsIn in{picture.data(), kWidth, kHeight, kWidth};
    PictureScaler scaler;
    cdx::DrawnBands drawn(kWidth, kHeight);

    auto reported = scaler.Draw(in, pixels, rect, ScaleFilter::Nearest, &drawn);
    ASSERT_EQ(reported.size(), 1u) << "a new output is drawn and reported whole";
    EXPECT_EQ(reported[0], (ScreenRect{0, 0, kOutWidth, kOutHeight}));

    // Drawn on, not changed: nothing to show.
    drawn.Mark(0, 0, kWidth, kHeight);
    EXPECT_TRUE(scaler.Draw(in, pixels, rect, ScaleFilter::Nearest, &drawn).empty());

    // Two pixels changed, in bands marked with others around them.
    drawn.Clear();
    picture[3 * kWidth + 5] ^= 0x0F0F0F;
    picture[30 * kWidth + 90] ^= 0x0F0F0F;
    drawn.Mark(0, 0, 20, 10);
    drawn.Mark(88, 30, 91, 31);
    reported = scaler.Draw(in, pixels, rect, ScaleFilter::Nearest, &drawn);
    for (int y = 0; y < kOutHeight; ++y) {
        for (int x = 0; x < kOutWidth; ++x) {
            const uint32_t got = PixelAt(out.get(), x, y);
            const bool inside =
                x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
            ASSERT_EQ(got, inside ? picture[(y - rect.y) * kWidth + x - rect.x] : 0u)
                << x << "," << y;
        }
    }
    auto covers = [&](int x, int y) {
        return std::ranges::any_of(reported, [&](const ScreenRect& r) {
            return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        });
    };
    EXPECT_TRUE(covers(rect.x + 5, rect.y + 3));
    EXPECT_TRUE(covers(rect.x + 90, rect.y + 30));
    EXPECT_FALSE(covers(rect.x + 50, rect.y + 20)) << "nothing changed there";
    EXPECT_LE(reported.size(), 2u);

    // The output forgotten (a window's pixels made anew): drawn whole again.
    scaler.ForgetOutput();
    reported = scaler.Draw(in, pixels, rect, ScaleFilter::Nearest, &drawn);
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0], (ScreenRect{0, 0, kOutWidth, kOutHeight}));
}

// Scaled, with the bands drawn since the last frame, the scaler draws again only what
// those bands reach: after every frame the output is what a whole draw makes of the
// picture, and every output pixel that changed lies in a rectangle it reported.
TEST(PictureScaler, ScaledFramesDrawOnlyWhatChangedReaches)
{
    struct Scaling {
        const char* name;
        int outWidth;
        int outHeight;
        bool whole;
        ScaleFilter filter;
    };
    const Scaling scalings[] = {{"smooth, 1.8 times", 180, 108, false, ScaleFilter::Linear},
                                {"sharp, 1.8 times", 180, 108, false, ScaleFilter::Nearest},
                                {"sharp, whole steps", 210, 130, true, ScaleFilter::Nearest},
                                {"smooth, shrunk", 70, 45, false, ScaleFilter::Linear}};
    constexpr int kWidth = 100;
    constexpr int kHeight = 60;
    for (const Scaling& scaling : scalings) {
        SCOPED_TRACE(scaling.name);
        std::vector<uint32_t> picture = TestPicture(kWidth, kHeight);
        const cdx::PixelsIn in{picture.data(), kWidth, kHeight, kWidth};
        const ScreenRect rect =
            PictureRect(scaling.outWidth, scaling.outHeight, kWidth, kHeight, scaling.whole);
        SurfacePtr out = MakeSurface(scaling.outWidth, scaling.outHeight);
        SurfacePtr whole = MakeSurface(scaling.outWidth, scaling.outHeight);
        PictureScaler scaler;
        cdx::DrawnBands drawn(kWidth, kHeight);
        scaler.Draw(in, PixelsOf(out.get()), rect, scaling.filter, &drawn);
        uint32_t state = 77;
        const auto next = [&](int bound) {
            state = state * 1664525u + 1013904223u;
            return static_cast<int>((state >> 8) % static_cast<uint32_t>(bound));
        };
        for (int frame = 0; frame < 60; ++frame) {
            drawn.Clear();
            // Points, boxes, a box drawn again as it was, now and then nothing.
            for (int d = frame % 9 == 4 ? 0 : 1 + next(6); d > 0; --d) {
                const int x = next(kWidth);
                const int y = next(kHeight);
                const int right = std::min(kWidth, x + 1 + next(d == 1 ? 1 : 30));
                const int bottom = std::min(kHeight, y + 1 + next(12));
                const uint32_t colour = static_cast<uint32_t>(next(1 << 24));
                for (int yy = y; yy < bottom; ++yy) {
                    for (int xx = x; xx < right; ++xx) {
                        if (d != 2) picture[static_cast<size_t>(yy * kWidth + xx)] = colour;
                    }
                }
                drawn.Mark(x, y, right, bottom);
            }
            const std::vector<uint32_t> before(
                static_cast<const uint32_t*>(out->pixels),
                static_cast<const uint32_t*>(out->pixels) + scaling.outWidth * scaling.outHeight);
            const auto reported =
                scaler.Draw(in, PixelsOf(out.get()), rect, scaling.filter, &drawn);
            PictureScaler().Draw(in, PixelsOf(whole.get()), rect, scaling.filter);
            for (int y = 0; y < scaling.outHeight; ++y) {
                for (int x = 0; x < scaling.outWidth; ++x) {
                    const uint32_t got = PixelAt(out.get(), x, y);
                    ASSERT_EQ(got, PixelAt(whole.get(), x, y))
                        << "frame " << frame << ", " << x << "," << y;
                    if (got == before[static_cast<size_t>(y * scaling.outWidth + x)]) continue;
                    ASSERT_TRUE(std::ranges::any_of(reported,
                                                    [&](const ScreenRect& r) {
                                                        return x >= r.x && x < r.x + r.w &&
                                                               y >= r.y && y < r.y + r.h;
                                                    }))
                        << "frame " << frame << ": " << x << "," << y << " changed unreported";
                }
            }
        }
    }
}

TEST(PictureScaler, PlacesThePictureLikeTheWindowDid)
{
    struct Placement {
        int outWidth, outHeight;
        bool whole;
        ScreenRect rect;
    };
    const Placement placements[] = {
        {1920, 1080, false, {240, 0, 1440, 1080}},  // bars left and right
        {1920, 1080, true, {560, 240, 800, 600}},   // one whole step
        {1280, 1024, false, {0, 32, 1280, 960}},    // bars above and below
        {1600, 1200, true, {0, 0, 1600, 1200}},    {800, 600, true, {0, 0, 800, 600}},
        {600, 450, false, {0, 0, 600, 450}},
    };
    for (const Placement& p : placements) {
        EXPECT_EQ(PictureRect(p.outWidth, p.outHeight, 800, 600, p.whole), p.rect)
            << p.outWidth << "x" << p.outHeight << (p.whole ? " whole" : "");
    }
}

}  // namespace
