// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Font metrics files: any bytes are read as records or refused, and text measured and
// drawn with whatever advances they hold stays inside the target.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "cdx/CDXSurface.h"
#include "game/Cdxbitmapfont.h"

namespace {

constexpr int kGlyphWidth = 9;
constexpr int kGlyphHeight = 11;
constexpr size_t kMaxMetricsBytes = 1024 * 1024;

struct Fixture {
    Fixture()
    {
        fuzz::UseHeadlessKit();
        fuzz::Require(screen.CreateFullScreen(nullptr, 800, 600, 32, 0) == 0, "headless screen");
        const std::string bmp = fuzz::CellSheetBmp(kGlyphWidth, kGlyphHeight, 16, 2);
        picture.Write({reinterpret_cast<const uint8_t*>(bmp.data()), bmp.size()});
        fuzz::Require(
            sheet.LoadSheet(&screen, picture.Path(), kGlyphWidth, kGlyphHeight) == kSheetLoaded,
            "the glyph sheet");
        sheet.SetTransparentFromCorner();
        for (int c = 0; c < 256; ++c) everyByte += static_cast<char>(c);
        for (int c = 0; c < 256; c += 17) someBytes += static_cast<char>(c);
    }

    CDXScreen screen;
    fuzz::ScratchFile picture{"font.bmp"};
    // Loaded once: every input is a metrics file for the same glyph sheet.
    CDXSprite sheet;
    fuzz::ScratchFile metrics{"font.fntinfo"};
    std::string everyByte;
    // Enough for the far edges, where each glyph costs as much to clip as to draw.
    std::string someBytes;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Fixture fixture;
    fixture.metrics.Write({data, size});

    CDXBitmapFont font;
    const int result = font.ReadMetrics(fixture.metrics.Path(), &fixture.sheet);
    // Every file up to the size limit is a list of records, a short last one included.
    if (size <= kMaxMetricsBytes) {
        fuzz::Require(result == kFontLoaded, "a file within the limit loads");
        fuzz::Require(font.Glyphs.size() == (size + 4) / 5, "one record per five bytes");
    } else {
        fuzz::Require(result == kFontMetricsReadError, "a file over the limit is refused");
    }

    CDXSurface* target = fixture.screen.BackBuffer();
    // Where the game draws its scores and titles, and at the very edges of the range.
    font.DrawText(target, 650, 20, 150, "HIGH 01234");
    // An eighth of all codes each time, picked by the size: every code is drawn in turn.
    font.DrawText(target, 0, 0, 800,
                  std::string_view(fixture.everyByte).substr(32 * (size % 8), 32));
    font.DrawText(target, INT32_MAX - 5, INT32_MIN + 5, -800, fixture.someBytes);
    font.LetterSpacing = static_cast<int32_t>(size * 2654435761u);
    (void)font.TextWidth(fixture.everyByte);
    font.DrawText(target, -100, 590, 150, fixture.someBytes);
    return 0;
}
