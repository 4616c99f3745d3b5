// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Cdxbitmapfont.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "cdx/CDXSprite.h"
#include "io/FileReader.h"

namespace {

// A metrics file holds one small record per glyph cell; anything this big is not one.
constexpr uint64_t kMaxMetricsBytes = 1024 * 1024;
constexpr size_t kRecordBytes = 5;

// Sums of advances come from a file and may be absurd: they wrap around like the
// 32-bit arithmetic they stand for instead of overflowing.
int32_t WrappingAdd(int32_t a, int32_t b)
{
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

CDXBitmapFont::CDXBitmapFont() = default;

CDXBitmapFont::~CDXBitmapFont()
{
    Glyphs.clear();
    if (SheetLoaded) ownedSheet_.reset();
    Sheet = nullptr;
}

int CDXBitmapFont::Load(CDXScreen* screen, const std::string& metricsPath,
                        const std::string& picturePath, int glyphWidth, int glyphHeight)
{
    glyphWidth_ = glyphWidth;
    ownedSheet_ = std::make_unique<CDXSprite>();
    Sheet = ownedSheet_.get();

    if (Sheet->LoadSheet(screen, picturePath, glyphWidth, glyphHeight, 0) != kSheetLoaded) {
        // Without a picture the metrics are never read.
        LoadError = Sheet->Tile().LoadError().empty() ? picturePath + ": no display"
                                                      : Sheet->Tile().LoadError();
        ownedSheet_.reset();
        Sheet = nullptr;
        return kFontNoPicture;
    }
    SheetLoaded = true;
    Sheet->SetTransparentFromCorner();
    return ReadMetrics(metricsPath, Sheet);
}

int CDXBitmapFont::ReadMetrics(const std::string& metricsPath, CDXSprite* sheet)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(metricsPath, kMaxMetricsBytes, failure);
    if (!bytes) {
        LoadError = failure.message;
        switch (failure.problem) {
            case io::ReadProblem::Missing:
                return kFontNoMetrics;
            case io::ReadProblem::TooLarge:
                return kFontMetricsReadError;
            default:
                // There but not ours to read: a folder, a FIFO, a device, no permission.
                throw std::runtime_error("cannot open font metrics file \"" + metricsPath +
                                         "\": " + failure.reason);
        }
    }
    try {
        // A short last record reads its missing bytes as zero.
        auto byteAt = [&bytes](size_t i) -> uint32_t {
            return i < bytes->size() ? (*bytes)[i] : 0;
        };
        Glyphs.reserve(Glyphs.size() + (bytes->size() + kRecordBytes - 1) / kRecordBytes);
        for (size_t at = 0; at < bytes->size(); at += kRecordBytes) {
            auto glyph = std::make_unique<GlyphInfo>();
            glyph->Code = static_cast<uint8_t>(byteAt(at));
            const uint32_t width =
                byteAt(at + 1) | byteAt(at + 2) << 8 | byteAt(at + 3) << 16 | byteAt(at + 4) << 24;
            glyph->Width = static_cast<int32_t>(width);
            Glyphs.push_back(std::move(glyph));
        }
    } catch (const std::bad_alloc&) {
        // Records read so far stay.
        LoadError = metricsPath + ": out of memory";
        return kFontMetricsReadError;
    }

    Sheet = sheet;
    return kFontLoaded;
}

void CDXBitmapFont::IndexGlyphs() const
{
    // The first record of a code is the one drawn.
    firstGlyph_.fill(-1);
    for (size_t i = Glyphs.size(); i-- > 0;) firstGlyph_[Glyphs[i]->Code] = static_cast<int>(i);
    indexedGlyphs_ = Glyphs.size();
    indexedFirst_ = Glyphs.empty() ? nullptr : Glyphs.front().get();
}

GlyphLookup CDXBitmapFont::FindGlyph(uint8_t c) const
{
    // Looked up in a table of each code's first record, made again whenever the list's
    // length or first record has changed since.
    if (indexedGlyphs_ != Glyphs.size() ||
        indexedFirst_ != (Glyphs.empty() ? nullptr : Glyphs.front().get())) {
        IndexGlyphs();
    }
    if (const int i = firstGlyph_[c]; i >= 0) return {i, Glyphs[static_cast<size_t>(i)]->Width};
    // A character the font lacks is drawn as its first cell, a whole cell wide.
    return {0, glyphWidth_};
}

int CDXBitmapFont::TextWidth(std::string_view text) const
{
    int32_t total = 0;
    for (const char c : text) {
        // Spacing follows every glyph, the last one too.
        total = WrappingAdd(total,
                            WrappingAdd(FindGlyph(static_cast<uint8_t>(c)).Advance, LetterSpacing));
    }
    return total;
}

void CDXBitmapFont::DrawText(CDXSurface* target, int x, int y, int span, std::string_view text)
{
    if (Sheet == nullptr || target == nullptr) return;

    // Each character is looked up once, for the width (as TextWidth sums it) and the draw.
    std::vector<GlyphLookup> glyphs;
    glyphs.reserve(text.size());
    int32_t width = 0;
    for (const char c : text) {
        glyphs.push_back(FindGlyph(static_cast<uint8_t>(c)));
        width = WrappingAdd(width, WrappingAdd(glyphs.back().Advance, LetterSpacing));
    }

    // Each half is truncated on its own.
    const int32_t shift = span / 2 - width / 2;
    int32_t pen = x;
    for (const GlyphLookup& glyph : glyphs) {
        Sheet->FrameIndex = glyph.Frame;
        Sheet->PosX = WrappingAdd(pen, shift);
        Sheet->PosY = y;
        Sheet->DrawFrame(target, 0, 0, BltTransparent);
        pen = WrappingAdd(pen, WrappingAdd(glyph.Advance, LetterSpacing));
    }
}
