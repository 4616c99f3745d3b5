// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <stdexcept>
#include <utility>
#include <vector>

#include "cdx/CDXSprite.h"
#include "game/Cdxbitmapfont.h"
#include "objects/Fixtures.h"

namespace {

using objects_test::FrameAt;
using objects_test::FrameColour;
using objects_test::kBackground;
using objects_test::kKeyColour;

// Checks CDXBitmapFont against files the tests write themselves: one glyph picture and a metrics
// file of five-byte records. SetUp writes the picture before each test, LoadWith writes the
// metrics and loads both into the shared font, and some tests call ReadMetrics on a font of their
// own. The picture gives every cell the colour of its own frame number, so after DrawText a test
// can ask FrameAt which cell shows at a pixel. Where a drawn edge matters, the expected positions
// are worked out by hand from widths, spacing and span.
constexpr int kCellWidth = 9;
constexpr int kCellHeight = 11;
constexpr int kColumns = 20;  // a 180-pixel-wide picture
constexpr int kRows = 2;

// The glyph picture: cell (column, row) filled with the colour of frame row * 20 + column,
// the key colour in the top-left pixel.
uint32_t GlyphPicture(int x, int y)
{
    if (x == 0 && y == 0) return kKeyColour;
    // Integer division comes first, so every pixel of a cell gets the same number: (10, 11) gives
    // 11 / 11 * 20 + 10 / 9 = 21.
    return FrameColour(y / kCellHeight * kColumns + x / kCellWidth);
}

// Encodes the records as the font reads them: one byte of code, then the width in four bytes,
// lowest first, five bytes a record with nothing between.
std::vector<uint8_t> Records(const std::vector<std::pair<uint8_t, int32_t>>& records)
{
    std::vector<uint8_t> bytes;
    for (const auto& [code, width] : records) {
        bytes.push_back(code);
        // Negative widths come out in two's complement: -2 becomes FE FF FF FF, and 0x01020304
        // becomes 04 03 02 01.
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(width >> (8 * i)));
    }
    return bytes;
}

std::vector<std::pair<uint8_t, int32_t>> GlyphList(const CDXBitmapFont& font)
{
    std::vector<std::pair<uint8_t, int32_t>> list;
    for (const auto& glyph : font.Glyphs) list.emplace_back(glyph->Code, glyph->Width);
    return list;
}

// An existing file is emptied first, so cases can reuse one path, and the stream closes on return,
// before a font reads the file.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

class FontTest : public testing::Test {
protected:
    void SetUp() override
    {
        objects_test::WriteBmp(picture(), kCellWidth * kColumns, kCellHeight * kRows, GlyphPicture);
    }

    std::string picture() const { return (dir / "font.bmp").string(); }
    std::string metrics() const { return (dir / "font.fntinfo").string(); }

    int LoadWith(const std::vector<uint8_t>& metricsBytes)
    {
        WriteBytes(metrics(), metricsBytes);
        return font.Load(objects_test::HeadlessScreen(), metrics(), picture(), kCellWidth,
                         kCellHeight);
    }

    objects_test::TempDir dir;
    CDXBitmapFont font;
    CDXSurface surface{800, 600};
};

struct MetricsCase {
    const char* name;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<uint8_t, int32_t>> glyphs;
};

TEST_F(FontTest, MetricsRecordsAreReadInFileOrder)
{
    // In the short record the missing three width bytes count as zero, so 0xC8 gives 200 and not
    // -56. The last case shows that records are neither sorted nor merged.
    const std::vector<MetricsCase> cases = {
        {"empty file", {}, {}},
        {"two whole records", Records({{'A', 7}, {'B', -2}}), {{'A', 7}, {'B', -2}}},
        {"little-endian widths", Records({{'x', 0x01020304}}), {{'x', 0x01020304}}},
        // The last two bytes make a second record: its code and the width's low byte.
        {"short last record", {'A', 7, 0, 0, 0, 'B', 0xC8}, {{'A', 7}, {'B', 200}}},
        {"unsorted and repeated codes",
         Records({{'B', 5}, {'A', 6}, {'B', 7}}),
         {{'B', 5}, {'A', 6}, {'B', 7}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDXBitmapFont fresh;
        WriteBytes(metrics(), c.bytes);
        EXPECT_EQ(fresh.ReadMetrics(metrics(), nullptr), kFontLoaded);
        EXPECT_EQ(GlyphList(fresh), c.glyphs);
    }
}

TEST_F(FontTest, LoadingKeepsTheSheetAndTheRecords)
{
    ASSERT_EQ(LoadWith(Records({{'A', 7}, {'B', 8}})), kFontLoaded);
    EXPECT_TRUE(font.SheetLoaded);
    ASSERT_NE(font.Sheet, nullptr);
    EXPECT_EQ(font.Sheet->Tile().FrameCount(), kColumns * kRows);
    EXPECT_EQ(GlyphList(font), (std::vector<std::pair<uint8_t, int32_t>>{{'A', 7}, {'B', 8}}));
}

TEST_F(FontTest, LookupTakesTheFirstMatchAndFallsBackToCellZero)
{
    ASSERT_EQ(LoadWith(Records({{'B', 5}, {'A', 6}, {'B', 7}})), kFontLoaded);
    // Frame is the record's place in the file, not its code: 'B' is in records 0 and 2, and the
    // first wins with its advance of 5.
    EXPECT_EQ(font.FindGlyph('B').Frame, 0);
    EXPECT_EQ(font.FindGlyph('B').Advance, 5);
    EXPECT_EQ(font.FindGlyph('A').Frame, 1);
    EXPECT_EQ(font.FindGlyph('A').Advance, 6);
    EXPECT_EQ(font.FindGlyph('Z').Frame, 0);
    // A missing code borrows cell 0's picture but not record 0's width: the advance is 9, not 5.
    EXPECT_EQ(font.FindGlyph('Z').Advance, kCellWidth);
}

TEST_F(FontTest, LookupStaysQuickAndRightInTheLargestFontAndFollowsChanges)
{
    // A metrics file at the size limit: the same filler record over and over, then 'A'.
    std::vector<std::pair<uint8_t, int32_t>> records((1024 * 1024) / 5 - 1, {'~', 3});
    // 1048576 / 5 is 209715 whole records, one of them this 'A', so the file is 1048575 bytes,
    // just within the limit.
    records.push_back({'A', 6});
    ASSERT_EQ(LoadWith(Records(records)), kFontLoaded);
    const int last = static_cast<int>(records.size()) - 1;
    EXPECT_EQ(font.FindGlyph('A').Frame, last);
    EXPECT_EQ(font.FindGlyph('~').Frame, 0);

    // A scan of two hundred thousand records per character would take seconds here.
    const std::string text(100, 'Z');
    const auto started = std::chrono::steady_clock::now();
    // 'Z' has no record, so each of these 100000 lookups is a miss, the dearest case for a plain
    // scan.
    for (int i = 0; i < 1000; ++i) EXPECT_EQ(font.TextWidth(text), 100 * kCellWidth);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));

    // The list is the font's own: what is changed in it is what is looked up.
    font.Glyphs.erase(font.Glyphs.begin());
    // Erasing record 0 moves every later one down a frame, so a remembered index for 'A' would now
    // be one too high.
    EXPECT_EQ(font.FindGlyph('A').Frame, last - 1);
    font.Glyphs.push_back(std::make_unique<GlyphInfo>(GlyphInfo{'Z', 4}));
    // With one erased and one added, the new record takes index last; the earlier misses for 'Z'
    // must not be remembered either.
    EXPECT_EQ(font.FindGlyph('Z').Frame, last);
    EXPECT_EQ(font.FindGlyph('Z').Advance, 4);
}

TEST_F(FontTest, AMetricsPathThatIsNotARegularFileThrowsNamingIt)
{
    const auto fifo = dir / "fifo.fntinfo";
    // Opening a FIFO to read normally waits for a writer, and /dev/zero never ends, so the kind of
    // file has to be found out before reading or this test would hang.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        CDXBitmapFont fresh;
        try {
            fresh.ReadMetrics(path, nullptr);
            FAIL() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(path), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("not a regular file"), std::string::npos);
        }
    }
}

// With no records every character is cell 0, a whole cell wide, spacing after each.
TEST_F(FontTest, AnEmptyMetricsFileLoadsAndDrawsEveryCharacterAsCellZero)
{
    ASSERT_EQ(LoadWith({}), kFontLoaded);
    EXPECT_TRUE(font.Glyphs.empty());
    font.LetterSpacing = 3;
    EXPECT_EQ(font.TextWidth("AB"), 2 * (kCellWidth + 3));
    font.LetterSpacing = 0;
    font.DrawText(&surface, 100, 50, 0, "Q");  // a 9-pixel line centred on x 100
    // Half of span 0 is 0 and 9 / 2 is 4, so the cell covers x 96 to 104 and x 95 stays
    // background.
    EXPECT_EQ(FrameAt(surface, 95, 55), std::nullopt);
    EXPECT_EQ(FrameAt(surface, 96, 55), 0);
    EXPECT_EQ(FrameAt(surface, 104, 55), 0);
}

TEST_F(FontTest, AMissingMetricsFileLeavesTheSheetLoaded)
{
    const int result = font.Load(objects_test::HeadlessScreen(), (dir / "none.fntinfo").string(),
                                 picture(), kCellWidth, kCellHeight);
    EXPECT_EQ(result, kFontNoMetrics);
    EXPECT_TRUE(font.SheetLoaded);
    EXPECT_NE(font.Sheet, nullptr);
    EXPECT_TRUE(font.Glyphs.empty());
}

// Without its picture a font never looks at its metrics: a missing file or a folder in its
// place changes nothing.
TEST_F(FontTest, AMissingPictureFailsBeforeTheMetricsAreRead)
{
    std::filesystem::create_directory(dir / "folder.fntinfo");
    for (const auto& metricsPath : {dir / "none.fntinfo", dir / "folder.fntinfo"}) {
        SCOPED_TRACE(metricsPath.string());
        CDXBitmapFont fresh;
        int result = 0;
        // The folder would make Load throw if the picture were there, as the test of a path that
        // cannot be opened shows.
        EXPECT_NO_THROW(result = fresh.Load(objects_test::HeadlessScreen(), metricsPath.string(),
                                            (dir / "none.bmp").string(), kCellWidth, kCellHeight));
        EXPECT_EQ(result, kFontNoPicture);
        EXPECT_FALSE(fresh.SheetLoaded);
        EXPECT_EQ(fresh.Sheet, nullptr);
        EXPECT_TRUE(fresh.Glyphs.empty());
        fresh.DrawText(&surface, 0, 0, 650, "ABC");  // draws nothing, and does not crash
    }
    const auto* pixels = surface.Pixels().data();
    // Nothing has filled the surface in this test, so this also relies on a new one starting out
    // in kBackground.
    EXPECT_TRUE(std::all_of(pixels, pixels + surface.Pixels().size(),
                            [](uint32_t p) { return p == kBackground; }));
}

TEST_F(FontTest, AMetricsPathThatCannotBeOpenedThrowsNamingIt)
{
    const auto folder = dir / "folder.fntinfo";
    std::filesystem::create_directory(folder);
    try {
        font.Load(objects_test::HeadlessScreen(), folder.string(), picture(), kCellWidth,
                  kCellHeight);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(folder.string()), std::string::npos)
            << error.what();
    }
}

TEST_F(FontTest, AnUnreadableMetricsFileThrowsNamingIt)
{
    WriteBytes(metrics(), Records({{'A', 7}}));
    ::chmod(metrics().c_str(), 0);
    // Mode 0 does not stop a privileged user such as root, so the test tries the open itself
    // rather than asking who is running.
    if (std::ifstream(metrics()).is_open()) GTEST_SKIP() << "running with rights to read anything";
    try {
        font.ReadMetrics(metrics(), nullptr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_NE(std::string(error.what()).find(metrics()), std::string::npos) << error.what();
    }
}

// A megabyte holds far more glyph records than any sheet; beyond it is not a metrics file.
TEST_F(FontTest, MetricsFilesOverOneMegabyteAreAReadError)
{
    const size_t megabyte = 1024 * 1024;
    EXPECT_EQ(LoadWith(std::vector<uint8_t>(megabyte + 1, 'A')), kFontMetricsReadError);
    EXPECT_TRUE(font.Glyphs.empty());

    CDXBitmapFont atLimit;
    WriteBytes(metrics(), std::vector<uint8_t>(megabyte, 'A'));
    EXPECT_EQ(atLimit.ReadMetrics(metrics(), nullptr), kFontLoaded);
    // Rounded up: 209715 whole records and the one byte left over, which still makes a record,
    // give 209716.
    EXPECT_EQ(atLimit.Glyphs.size(), (megabyte + 4) / 5);
}

struct LineCase {
    int x;
    int span;
    int spacing;
    const char* text;
    int width;
    int firstCellLeft;
    int lastCellLeft;
};

// Cells: 'a' advances 7 (frame 1), 'b' 8 (frame 2), 'W' 12 (frame 3), 'n' -3 (frame 4);
// cells are 9 wide. Halves truncate toward zero, negative ones too.
TEST_F(FontTest, TextIsCentredWithEachHalfTruncatedSeparately)
{
    // Code 1 takes cell 0, which holds the key pixel and stands in for missing codes, so a letter
    // showing frame 1 to 4 was really found.
    ASSERT_EQ(LoadWith(Records({{1, 9}, {'a', 7}, {'b', 8}, {'W', 12}, {'n', -3}})), kFontLoaded);
    // The left edge is x + span / 2 - width / 2. For "ab" in 650 that is 325 - 7 = 318, where
    // halving the difference once would give 317; 'b' then starts 7 further on, at 325. With
    // spacing 10 the width is 7 + 10 + 8 + 10 = 35, so the line starts at 325 - 17 = 308.
    const std::vector<LineCase> cases = {
        {0, 650, 0, "ab", 15, 318, 325},      {0, 650, 10, "ab", 35, 308, 325},
        {650, 150, 0, "WWWWW", 60, 695, 743},  // the HUD's span
        {0, 10, 0, "WWWWW", 60, -25, 23},      // wider than its span: starts left of x
        {0, 651, 1, "b", 9, 321, 321},         // 325 - 4
        {100, -9, 0, "a", 7, 93, 93},          // -4 - 3
        {100, 0, 0, "n", -3, 101, 101},        // 0 - (-1)
    };
    const int y = 40;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + std::string(" in span ") + std::to_string(c.span));
        font.LetterSpacing = c.spacing;
        EXPECT_EQ(font.TextWidth(c.text), c.width);
        surface.FillSurface(kBackground);
        font.DrawText(&surface, c.x, y, c.span, c.text);

        const int first = font.FindGlyph(static_cast<uint8_t>(c.text[0])).Frame;
        const int last = font.FindGlyph(static_cast<uint8_t>(std::string(c.text).back())).Frame;
        // At -25 the first cell's edge is off the surface, so only the last cell is checked.
        if (c.firstCellLeft >= 0) {
            EXPECT_NE(FrameAt(surface, c.firstCellLeft - 1, y + 5), first);
            EXPECT_EQ(FrameAt(surface, c.firstCellLeft, y + 5), first);
        }
        // The cell is drawn 9 wide whatever its advance, so the right edge is lastCellLeft + 8
        // even for 'n', which advances -3.
        EXPECT_EQ(FrameAt(surface, c.lastCellLeft + kCellWidth - 1, y + 5), last);
        EXPECT_EQ(FrameAt(surface, c.lastCellLeft + kCellWidth, y + 5), std::nullopt);
        EXPECT_EQ(FrameAt(surface, c.lastCellLeft + 1, y - 1), std::nullopt);
        EXPECT_EQ(FrameAt(surface, c.lastCellLeft + 1, y + kCellHeight), std::nullopt);
    }
}

TEST_F(FontTest, AnEmptyTextMeasuresZeroAndDrawsNothing)
{
    ASSERT_EQ(LoadWith(Records({{'a', 7}})), kFontLoaded);
    font.LetterSpacing = 5;
    // Spacing is counted per character, so no characters means 0 and not 5.
    EXPECT_EQ(font.TextWidth(""), 0);
    font.DrawText(&surface, 0, 20, 650, "");
    const auto* pixels = surface.Pixels().data();
    EXPECT_TRUE(std::all_of(pixels, pixels + surface.Pixels().size(),
                            [](uint32_t p) { return p == kBackground; }));
}

// Cell 0's top-left pixel is the key: where it falls over the cell before, that cell shows.
TEST_F(FontTest, OverlappingCellsShowOnlyTheirNonKeyPixels)
{
    ASSERT_EQ(LoadWith(Records({{1, 9}, {'a', 7}})), kFontLoaded);
    font.DrawText(&surface, 100, 40, 0, "a?");  // '?' is missing: cell 0
    // 'a' advances 7 and the missing '?' 9, so the line is 16 wide and starts at 92; 'a' covers 92
    // to 100 and cell 0 starts at 99.
    const int left = 100 - 16 / 2;
    EXPECT_EQ(FrameAt(surface, left + 7, 40), 1);
    EXPECT_EQ(FrameAt(surface, left + 8, 40), 0);
    EXPECT_EQ(FrameAt(surface, left + 7, 41), 0);
}

// With 9 x 11 cells on a 180-pixel-wide picture, twenty cells make a row, so cell 20 is
// the picture's pixels from (0, 11).
TEST_F(FontTest, CellsAreCountedRowByRowAcrossThePicture)
{
    std::vector<std::pair<uint8_t, int32_t>> records;
    for (int k = 0; k < 21; ++k) records.emplace_back(static_cast<uint8_t>('a' + k), 9);
    ASSERT_EQ(LoadWith(Records(records)), kFontLoaded);
    ASSERT_EQ(font.FindGlyph('a' + 20).Frame, 20);

    // Span and width are both 9, so the halves cancel and the cell's left edge is x itself, 300.
    font.DrawText(&surface, 300, 200, 9, std::string(1, static_cast<char>('a' + 20)));
    for (int dy = 0; dy < kCellHeight; ++dy) {
        for (int dx = 0; dx < kCellWidth; ++dx) {
            ASSERT_EQ(surface.Row(200 + dy)[300 + dx], GlyphPicture(dx, 11 + dy))
                << "at (" << dx << ", " << dy << ")";
        }
    }
}

}  // namespace
