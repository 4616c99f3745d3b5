// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Fonts.h"

#include <algorithm>
#include <functional>
#include <string>

#include "Canvas.h"
#include "GlyphRaster.h"
#include "Sheet.h"

#ifndef KORVALD_FONT_DIR
// Turns TrueType glyphs into bitmap fonts and draws text with them. MakeSmallFont and MakeBigFont
// each fill a FontStyle, and BuildFont takes every code from 32 to 126 through FitGlyph, which
// renders, shades and measures it, narrowing it if needed. The trimmed glyphs become cells of one
// sheet, with codes and advances kept in the same order as the cells. DrawText relies on that
// order to get from a character to its pixels. A build can define the font directory itself to
// replace this default.
#define KORVALD_FONT_DIR "/usr/share/fonts/truetype/dejavu"
#endif

namespace {

constexpr int kFirstCode = 32;
constexpr int kLastCode = 126;
constexpr int kCellsPerRow = 16;

// The ink of one cell: fill coverage and outline coverage, 0..1.
struct CellInk {
    int width;
    int height;
    std::vector<float> fill;
    std::vector<float> outline;
    // Outside the cell there is no ink, which lets the outline search and the bevel sample
    // neighbours past the border.
    float Fill(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height) return 0;
        return fill[static_cast<size_t>(y) * width + x];
    }
};

struct FontStyle {
    const char* file;
    int pixelSize;
    int cellWidth;
    int cellHeight;
    int baseline;  // row of the baseline in the cell
    int outline;   // outline radius in pixels, 0 for none
    int gap;       // pixels between one glyph's ink and the next
    int spaceAdvance;
    float squeeze;       // horizontal scale of every glyph
    bool tabularDigits;  // every digit as wide as the widest, so scores do not jitter
    // Used both to measure a glyph's visible columns and to key the sheet; the two must agree or
    // advances would not match what shows.
    float cut;           // coverage below which a pixel is transparent
    std::function<Rgba(const CellInk&, int x, int y)> shade;
};

// Room left and right of a glyph while it is shaded, so its outline is never cut.
constexpr int kShadeMargin = 6;

CellInk PlaceInCanvas(const GlyphCoverage& glyph, const FontStyle& style, int width)
{
    CellInk ink{width, style.cellHeight, {}, {}};
    ink.fill.assign(static_cast<size_t>(ink.width) * ink.height, 0);
    ink.outline.assign(ink.fill.size(), 0);
    // Cancels the glyph's own left bearing: with an outline of 2, the first ink column lands on
    // column 8, leaving 2 columns for the outline and 6 spare. Vertically, a glyph with top 21 and
    // a baseline of 27 starts at row 6.
    const int dx = kShadeMargin + style.outline - glyph.FirstInkColumn();
    const int dy = style.baseline - glyph.top;
    for (int y = 0; y < ink.height; ++y)
        for (int x = 0; x < ink.width; ++x)
            ink.fill[static_cast<size_t>(y) * ink.width + x] = glyph.At(x - dx, y - dy) / 255.0f;
    if (style.outline > 0) {
        const float reach = style.outline + 0.5f;
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x) {
                float best = 0;
                for (int oy = -style.outline - 1; oy <= style.outline + 1; ++oy)
                    for (int ox = -style.outline - 1; ox <= style.outline + 1; ++ox) {
                        // For an outline of 2 the weight is 1 up to distance 2, about 0.76 at
                        // offset (2, 1) and 0 from distance 3, so the loops need go no further.
                        // Taking the maximum keeps the result within 0..1 and never below the
                        // fill.
                        float weight = Clamp01(reach - std::sqrt(float(ox * ox + oy * oy)) + 0.5f);
                        best = std::max(best, ink.Fill(x + ox, y + oy) * weight);
                    }
                ink.outline[static_cast<size_t>(y) * ink.width + x] = best;
            }
    }
    return ink;
}

// A glyph shaded on a roomy canvas, with the columns that will show once keyed.
struct ShadedGlyph {
    Canvas canvas;
    int first;
    int last;
    int Width() const { return last < first ? 0 : last - first + 1; }
};

ShadedGlyph ShadeGlyph(const GlyphRaster& raster, const FontStyle& style, char32_t code,
                       float squeeze)
{
    const GlyphCoverage glyph = raster.Render(code, squeeze);
    const int width = style.cellWidth + 2 * kShadeMargin;
    const CellInk ink = PlaceInCanvas(glyph, style, width);
    // The bounds start crossed, so a glyph with no visible pixel, such as the space, reports width
    // 0.
    ShadedGlyph shaded{Canvas(width, style.cellHeight), width, -1};
    for (int y = 0; y < style.cellHeight; ++y)
        for (int x = 0; x < width; ++x) {
            Rgba pixel = style.shade(ink, x, y);
            shaded.canvas.At(x, y) = pixel;
            if (pixel.a >= style.cut) {
                shaded.first = std::min(shaded.first, x);
                shaded.last = std::max(shaded.last, x);
            }
        }
    return shaded;
}

// Narrows a glyph until what shows of it fits its cell with a column to spare.
ShadedGlyph FitGlyph(const GlyphRaster& raster, const FontStyle& style, char32_t code)
{
    float squeeze = style.squeeze;
    ShadedGlyph shaded = ShadeGlyph(raster, style, code, squeeze);
    // Each try renders again from the font at 96% of the last width. Twenty tries reach about 44%
    // of the style's squeeze, and the last result is returned whether or not it fits.
    for (int attempt = 0; attempt < 20 && shaded.Width() > style.cellWidth - 1; ++attempt) {
        squeeze *= 0.96f;
        shaded = ShadeGlyph(raster, style, code, squeeze);
    }
    return shaded;
}

BitmapFont BuildFont(const FontStyle& style)
{
    const GlyphRaster raster(std::string(KORVALD_FONT_DIR) + "/" + style.file, style.pixelSize);

    int digitWidth = 0;
    if (style.tabularDigits)
        for (char d = '0'; d <= '9'; ++d)
            digitWidth = std::max(digitWidth, FitGlyph(raster, style, d).Width());

    BitmapFont font;
    font.cellWidth = style.cellWidth;
    font.cellHeight = style.cellHeight;
    std::vector<Canvas> cells;
    for (int code = kFirstCode; code <= kLastCode; ++code) {
        const ShadedGlyph glyph = FitGlyph(raster, style, static_cast<char32_t>(code));
        int width = glyph.Width();
        // The ink starts at the cell's left edge; digits are centred in a common width.
        int extraLeft = 0;
        if (style.tabularDigits && code >= '0' && code <= '9') {
            // With a common width of 17, a digit 10 wide gets 3 columns on its left and still
            // advances by 17 plus the gap.
            extraLeft = (digitWidth - width) / 2;
            width = digitWidth;
        }
        Canvas cell(style.cellWidth, style.cellHeight);
        if (glyph.Width() > 0)
            for (int y = 0; y < style.cellHeight; ++y)
                for (int x = 0; x < style.cellWidth; ++x) {
                    int from = glyph.first - extraLeft + x;
                    if (from >= 0 && from < glyph.canvas.Width())
                        cell.At(x, y) = glyph.canvas.At(from, y);
                }
        cells.push_back(std::move(cell));
        // Codes, advances and cells grow together, so one index serves all three; Find returns it
        // as the cell number.
        font.codes.push_back(static_cast<uint8_t>(code));
        font.advances.push_back(code == ' ' ? style.spaceAdvance : width + style.gap);
    }
    font.sheet = AssembleSheet(cells, kCellsPerRow, kColourKey, style.cut);
    return font;
}

}  // namespace

// Writes five bytes per glyph: the code, then the advance as 32 bits, low byte first. Code 65 with
// advance 10 gives 65, 10, 0, 0, 0.
std::vector<uint8_t> BitmapFont::EncodeMetrics() const
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < codes.size(); ++i) {
        bytes.push_back(codes[i]);
        uint32_t advance = static_cast<uint32_t>(advances[i]);
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(advance >> shift));
    }
    return bytes;
}

// An unknown code falls back to cell 0, which is the space in fonts from BuildFont, and advances a
// full cell width.
BitmapFont::Lookup BitmapFont::Find(uint8_t code) const
{
    for (size_t i = 0; i < codes.size(); ++i)
        if (codes[i] == code) return {static_cast<int>(i), advances[i]};
    return {0, cellWidth};
}

// Spacing is counted after the last character too: two advances of 7 with spacing 1 make 16.
int BitmapFont::TextWidth(std::string_view text, int spacing) const
{
    int total = 0;
    for (char c : text) total += Find(static_cast<uint8_t>(c)).advance + spacing;
    return total;
}

void DrawText(Image& target, const BitmapFont& font, int x, int y, int span, std::string_view text,
              int spacing)
{
    const int perRow = font.sheet.width / font.cellWidth;
    // Cell 0 holds the space, so its corner pixel is background and gives the key colour.
    const uint32_t key = font.sheet.At(0, 0);
    // Centres the text in the span: x 10, span 100 and width 40 start the pen at 40. Wider text
    // starts left of x and is clipped only by the target.
    int pen = x + span / 2 - font.TextWidth(text, spacing) / 2;
    for (char c : text) {
        BitmapFont::Lookup glyph = font.Find(static_cast<uint8_t>(c));
        const int sx = (glyph.cell % perRow) * font.cellWidth;
        const int sy = (glyph.cell / perRow) * font.cellHeight;
        for (int row = 0; row < font.cellHeight; ++row)
            for (int col = 0; col < font.cellWidth; ++col) {
                int tx = pen + col;
                int ty = y + row;
                if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
                uint32_t p = font.sheet.At(sx + col, sy + row);
                if (p != key) target.At(tx, ty) = p;
            }
        pen += glyph.advance + spacing;
    }
}

BitmapFont MakeSmallFont()
{
    FontStyle style{};
    style.file = "DejaVuSans.ttf";
    style.pixelSize = 10;
    style.cellWidth = 9;
    style.cellHeight = 11;
    style.baseline = 8;
    style.outline = 0;
    style.gap = 1;
    style.spaceAdvance = 3;
    style.squeeze = 1;
    style.tabularDigits = true;
    style.cut = 0.2f;
    style.shade = [](const CellInk& ink, int x, int y) {
        // The power lifts partial coverage, 0.5 to about 0.59, so thin strokes stay above the cut
        // at this size.
        float f = std::pow(ink.Fill(x, y), 0.75f);
        // A cool white, a shade brighter toward the top of the letters.
        Rgb colour = Mix(Hex(0xF4F7FF), Hex(0xB8C4D8), Clamp01((y - 1) / 9.0f));
        return Premultiply(colour, f);
    };
    return BuildFont(style);
}

BitmapFont MakeBigFont()
{
    FontStyle style{};
    style.file = "DejaVuSans-Bold.ttf";
    style.pixelSize = 29;
    style.cellWidth = 26;
    style.cellHeight = 34;
    style.baseline = 27;
    style.outline = 2;
    style.gap = 0;
    style.spaceAdvance = 10;
    style.squeeze = 0.9f;
    style.tabularDigits = true;
    style.cut = 0.3f;
    style.shade = [](const CellInk& ink, int x, int y) {
        const float capTop = 6;
        // Runs from about 0 at row 6 to about 1 at row 26. Descenders go past 1, which is why the
        // ramp continues to 1.3. The 27 repeats style.baseline, so change both together.
        const float t = (y + 0.5f - capTop) / (27 - capTop);
        Rgb fire = Ramp({{0.0f, Hex(0xFFFCE0)},
                         {0.3f, Hex(0xFFDA48)},
                         {0.62f, Hex(0xFF8A18)},
                         {1.0f, Hex(0xD83010)},
                         {1.3f, Hex(0x901808)}},
                        t);
        float f = ink.Fill(x, y);
        // Bevel: edges facing the upper left catch light, the others fall into shade.
        float lit = Clamp01(f - ink.Fill(x - 1, y - 1));
        float shade = Clamp01(f - ink.Fill(x + 1, y + 1));
        fire = Mix(fire, Hex(0xFFFFFF), lit * 0.55f) * (1 - shade * 0.35f);
        Rgba outline =
            Premultiply(Hex(0x1C0804), ink.outline[static_cast<size_t>(y) * ink.width + x]);
        Rgba top = Premultiply(fire, f);
        // The fill lies over the outline in premultiplied colour: a fill of 0.6 lets 0.4 of the
        // outline through, so edges blend into it without a gap.
        float keep = 1 - top.a;
        return Rgba{top.r + outline.r * keep, top.g + outline.g * keep, top.b + outline.b * keep,
                    top.a + outline.a * keep};
    };
    return BuildFont(style);
}
