// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Sprite sheets from arbitrary bitmap bytes: the reader takes or refuses them with a
// reason, and every frame of a sheet it takes draws clipped, keyed or opaque.
#include <array>
#include <cstdint>

#include "FuzzSupport.h"
#include "cdx/BmpReader.h"
#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"

namespace {

struct FrameSize {
    int width;
    int height;
};

// The frame sizes of the game's sheets and fonts.
constexpr std::array<FrameSize, 9> kFrameSizes = {{
    {80, 80},
    {34, 34},
    {64, 64},
    {40, 40},
    {150, 600},
    {468, 60},
    {9, 11},
    {26, 34},
    {1, 1},
}};

// Enough frames to reach every part of a big sheet without drawing thousands.
constexpr int kMaxFramesDrawn = 64;

struct Fixture {
    Fixture()
    {
        fuzz::UseHeadlessKit();
        fuzz::Require(screen.CreateFullScreen(nullptr, 800, 600, 32, 0) == 0, "headless screen");
    }

    CDXScreen screen;
    fuzz::ScratchFile picture{"sheet.bmp"};
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;

    std::string error;
    const auto image = cdx::ReadBmp({data, size}, error);
    fuzz::Require(image.has_value() == error.empty(), "a reason exactly when refused");
    if (image) {
        fuzz::Require(image->width > 0 && image->height > 0 &&
                          image->pixels.size() == static_cast<size_t>(image->width) *
                                                      static_cast<size_t>(image->height),
                      "pixel count matches the size");
    }

    fixture.picture.Write({data, size});
    // The file header's first reserved byte, which the reader ignores, picks the size.
    const FrameSize frame = kFrameSizes[size > 6 ? data[6] % kFrameSizes.size() : 0];
    CDXSprite sprite;
    const int result =
        sprite.LoadSheet(&fixture.screen, fixture.picture.Path(), frame.width, frame.height);
    fuzz::Require(result == kSheetLoaded || result == kSheetUnreadable, "load result");
    fuzz::Require((result == kSheetLoaded) == image.has_value() ||
                      (image && (image->width < frame.width || image->height < frame.height)),
                  "the sheet loads exactly when the picture reads and holds a frame");
    if (result != kSheetLoaded) {
        fuzz::Require(!sprite.Tile().LoadError().empty(), "a refused sheet says why");
        return 0;
    }

    sprite.SetTransparentFromCorner();
    CDXSurface* target = fixture.screen.BackBuffer();
    const int frames = sprite.Tile().FrameCount();
    const int step = frames > kMaxFramesDrawn ? frames / kMaxFramesDrawn : 1;
    for (int i = 0; i < frames; i += step) {
        sprite.FrameIndex = i;
        // Inside, across each edge, and far outside.
        sprite.PosX = (i * 97) % 900 - 50;
        sprite.PosY = (i * 61) % 700 - 50;
        fuzz::Require(sprite.DrawFrame(target, 0, 0, BltTransparent) == 0, "a frame draws");
        fuzz::Require(sprite.DrawFrame(target, INT32_MIN, INT32_MAX, BltOpaque) == 0, "far off");
    }
    sprite.FrameIndex = frames;
    fuzz::Require(sprite.DrawFrame(target, 0, 0, BltOpaque) == -1, "a frame past the sheet");
    return 0;
}
