// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The two bitmap fonts: a glyph sheet of equal cells plus the metrics the game reads
// (one 5-byte record per cell: character code, little-endian advance).
#include <cstdint>
#include <string_view>
#include <vector>

#include "Image.h"

struct BitmapFont {
    int cellWidth = 0;
    int cellHeight = 0;
    Image sheet;
    std::vector<uint8_t> codes;  // record k describes cell k
    std::vector<int32_t> advances;

    std::vector<uint8_t> EncodeMetrics() const;
    // As the game looks glyphs up: the first record with the code; a missing code
    // draws cell 0 and advances by the cell width.
    struct Lookup {
        int cell;
        int advance;
    };
    Lookup Find(uint8_t code) const;
    int TextWidth(std::string_view text, int spacing = 0) const;
};

// 9 x 11 cells, light grey body text.
BitmapFont MakeSmallFont();
// 26 x 34 cells, bold with a fiery gradient and a dark outline.
BitmapFont MakeBigFont();

// Draws a line the way the game does: centred in [x, x + span), cell by cell, key
// pixels skipped.
void DrawText(Image& target, const BitmapFont& font, int x, int y, int span, std::string_view text,
              int spacing = 0);
