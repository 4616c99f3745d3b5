// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Bitmap fonts: a sheet of equal glyph cells and a metrics file of 5-byte records
// (character code, little-endian advance), measured and drawn centred in a span.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CDXScreen;
class CDXSprite;
class CDXSurface;

struct GlyphInfo {
    uint8_t Code = 0;
    int32_t Width = 0;
};

struct GlyphLookup {
    int Frame;
    int Advance;
};

// Load results.
inline constexpr int kFontLoaded = 0;
inline constexpr int kFontNoMetrics = -1;
inline constexpr int kFontMetricsReadError = -2;
inline constexpr int kFontNoPicture = -3;

class CDXBitmapFont {
public:
    CDXBitmapFont();
    ~CDXBitmapFont();

    // 0 loaded; -1 no metrics file; -2 error while reading it; -3 the picture failed to
    // load (metrics then not read). A metrics file that exists but cannot be opened, or
    // is not a regular file, throws std::runtime_error naming it. LoadError tells the
    // reader's reason for -1 and -2.
    int Load(CDXScreen* screen, const std::string& metricsPath, const std::string& picturePath,
             int glyphWidth, int glyphHeight);
    int ReadMetrics(const std::string& metricsPath, CDXSprite* sheet);

    GlyphLookup FindGlyph(uint8_t c) const;
    int TextWidth(std::string_view text) const;
    void DrawText(CDXSurface* target, int x, int y, int span, std::string_view text);

    std::vector<std::unique_ptr<GlyphInfo>> Glyphs;
    CDXSprite* Sheet = nullptr;
    int32_t LetterSpacing = 0;
    bool SheetLoaded = false;
    std::string LoadError;

private:
    void IndexGlyphs() const;

    int glyphWidth_ = 0;
    // Each code's first record in Glyphs (-1: none), for the list as it was indexed.
    mutable std::array<int, 256> firstGlyph_{};
    mutable size_t indexedGlyphs_ = SIZE_MAX;
    mutable const GlyphInfo* indexedFirst_ = nullptr;
    // Owns the sheet Load made; Sheet is the view the game draws through.
    std::unique_ptr<CDXSprite> ownedSheet_;
};
