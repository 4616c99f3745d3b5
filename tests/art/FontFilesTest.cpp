// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The generated fonts, read through the game's font loader: every character the game
// draws is there, ink stays inside its cell and advance, and the HUD fits its panel.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "ArtFixtures.h"
#include "game/Cdxbitmapfont.h"
#include "cdx/CDXSprite.h"

namespace art_test {
namespace {

struct FontCase {
    const char* name;
    const char* metrics;
    const char* picture;
    int cellWidth;
    int cellHeight;
};

const FontCase kFonts[] = {
    {"small", "smallfont.fntinfo", "smallfont.bmp", 9, 11},
    {"big", "korvald_Font2.fntinfo", "korvald_Font2.bmp", 26, 34},
};

void PrintTo(const FontCase& c, std::ostream* out) { *out << c.picture; }

class FontFileTest : public testing::TestWithParam<FontCase> {
protected:
    void SetUp() override
    {
        const FontCase& c = GetParam();
        ASSERT_EQ(font_.Load(HeadlessScreen(), GeneratedArt(c.metrics).string(),
                             GeneratedArt(c.picture).string(), c.cellWidth, c.cellHeight),
                  kFontLoaded);
    }
    CDXBitmapFont font_;
};

TEST_P(FontFileTest, CoversPrintableAsciiCellByCell)
{
    ASSERT_EQ(font_.Glyphs.size(), 95u);
    EXPECT_GE(font_.Sheet->Tile().FrameCount(), 95);
    for (int code = 32; code <= 126; ++code) {
        const GlyphLookup glyph = font_.FindGlyph(static_cast<uint8_t>(code));
        ASSERT_LT(glyph.Frame, static_cast<int>(font_.Glyphs.size()));
        EXPECT_EQ(font_.Glyphs[glyph.Frame]->Code, code) << "no record for '" << char(code) << "'";
    }
}

// Every glyph but the space has ink, starting at the cell's left edge and ending
// before its advance, so glyphs drawn at their advances never run into each other.
TEST_P(FontFileTest, InkStaysWithinCellAndAdvance)
{
    const uint32_t key = font_.Sheet->Tile().ColourKey() & 0xFFFFFF;
    EXPECT_EQ(key, kKey);
    const int space = font_.FindGlyph(' ').Advance;
    EXPECT_GE(space, 2);
    EXPECT_LT(space, GetParam().cellWidth);
    for (int code = 33; code <= 126; ++code) {
        const GlyphLookup glyph = font_.FindGlyph(static_cast<uint8_t>(code));
        const Ink ink = InkOf(Frame(*font_.Sheet, glyph.Frame), key);
        SCOPED_TRACE(std::string("glyph '") + char(code) + "'");
        ASSERT_GT(ink.count, 0);
        const bool digit = code >= '0' && code <= '9';
        if (!digit) {
            EXPECT_LE(ink.left, 1);
        }
        EXPECT_LT(ink.right, glyph.Advance);
        EXPECT_LE(glyph.Advance, GetParam().cellWidth + 1);
    }
}

// Digits share one advance, so a score keeps its place on screen as it counts up.
TEST_P(FontFileTest, DigitsShareOneAdvance)
{
    const int zero = font_.FindGlyph('0').Advance;
    for (char d = '1'; d <= '9'; ++d) EXPECT_EQ(font_.FindGlyph(d).Advance, zero) << d;
}

INSTANTIATE_TEST_SUITE_P(Art, FontFileTest, testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

class GameTextTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(small_.Load(HeadlessScreen(), GeneratedArt("smallfont.fntinfo").string(),
                              GeneratedArt("smallfont.bmp").string(), 9, 11),
                  kFontLoaded);
        ASSERT_EQ(big_.Load(HeadlessScreen(), GeneratedArt("korvald_Font2.fntinfo").string(),
                            GeneratedArt("korvald_Font2.bmp").string(), 26, 34),
                  kFontLoaded);
    }
    CDXBitmapFont small_;
    CDXBitmapFont big_;
};

// The HUD lines are centred in the 150-pixel panel and must fit inside it with room
// to spare for its frame; the big texts of the play area fit the play area.
TEST_F(GameTextTest, BigTextsFitWhereTheGameDrawsThem)
{
    for (std::string_view text : {"HIGH", "SCORE", "00000", "88888", "99999"})
        EXPECT_LE(big_.TextWidth(text), 130) << text;
    for (std::string_view text : {"KORVALD", "GAME OVER", "REPAIR BONUS"})
        EXPECT_LE(big_.TextWidth(text), 400) << text;
    // The game-over screen spreads its letters by up to 10 pixels each.
    big_.LetterSpacing = 10;
    EXPECT_LE(big_.TextWidth("GAME OVER"), 640);
}

TEST_F(GameTextTest, TitleLinesFitThePlayArea)
{
    for (std::string_view text :
         {"A contribution to the TELMARA", "Press SPACE to begin or press ESCAPE to quit",
          "INSTRUCTIONS:", "Press SPACE to fire and move the satellite gun, or press and hold",
          "SPACE to change the guns rotation between clockwise and anti-clockwise.",
          "Destroy the incoming enemies before they crash in to your satellite.",
          "Beware not to overheat your satellite gun!", "Repair bonus at every 5000 points"}) {
        EXPECT_LE(small_.TextWidth(text), 600) << text;
        // Readable spacing: the line is not squeezed below 4 pixels a character.
        EXPECT_GE(small_.TextWidth(text), 4 * static_cast<int>(text.size())) << text;
    }
}

}  // namespace
}  // namespace art_test
