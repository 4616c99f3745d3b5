// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Glyph coverage maps from a TrueType font through FreeType.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// 8-bit coverage of one glyph; `left`/`top` place it relative to the pen on the baseline
// (top = rows above the baseline).
struct GlyphCoverage {
    int width = 0;
    int height = 0;
    int left = 0;
    int top = 0;
    std::vector<uint8_t> coverage;

    uint8_t At(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return coverage[static_cast<size_t>(y) * width + x];
    }
    // Columns holding ink, as [first, last]; first > last when the glyph is blank.
    int FirstInkColumn() const;
    int LastInkColumn() const;
};

class GlyphRaster {
public:
    // Throws std::runtime_error naming the file when the font cannot be opened.
    GlyphRaster(const std::string& fontPath, int pixelSize);
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // Anti-aliased, hinted lightly; `squeeze` < 1 narrows the glyph horizontally.
    GlyphCoverage Render(char32_t code, float squeeze = 1) const;

private:
    struct Library;
    std::unique_ptr<Library> ft_;
    std::string path_;
};
