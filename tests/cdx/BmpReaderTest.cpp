// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <functional>

#include "cdx/BmpReader.h"
#include "cdx/TestSupport.h"

namespace {

using cdx::ReadBmp;
using cdxtest::BmpSpec;
using cdxtest::BuildBmp;
using cdxtest::Gradient;

// Stores a value as four bytes, lowest first, whatever the host's byte order: 257 becomes 01 01 00
// 00. It overwrites in place with no bounds check, so the buffer must already reach at + 4; the
// malformed cases aim it at header fields by their file offset.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Compares in the spec's order, top row first, for both row orders: a negative height only says
// the file stores its rows top-down. The ASSERTs leave this helper alone, so the calling test
// carries on after a mismatch.
void ExpectPixels(const cdx::BmpImage& image, const BmpSpec& spec)
{
    ASSERT_EQ(image.width, spec.width);
    ASSERT_EQ(image.height, std::abs(spec.height));
    for (size_t i = 0; i < spec.pixels.size(); ++i) {
        // The top byte of a spec pixel is not part of the picture, so the reader has to deliver it
        // as zero.
        ASSERT_EQ(image.pixels[i], spec.pixels[i] & 0x00FFFFFFu)
            << "pixel " << i % spec.width << "," << i / spec.width;
    }
}

// The name becomes part of the gtest test name, so it must be unique in the suite and hold only
// letters, digits and underscores.
struct LayoutCase {
    const char* name;
    int bits;
    int width;
    int height;
};

class BmpLayoutTest : public testing::TestWithParam<LayoutCase> {};

// Widths 1..5 at 24 bits need 3, 2, 1, 0 bytes of row padding; both row orders.
TEST_P(BmpLayoutTest, ReadsEveryPixelInPlace)
{
    const LayoutCase& c = GetParam();
    BmpSpec spec = Gradient(c.width, c.height);
    spec.bitsPerPixel = c.bits;
    std::string error;
    const auto image = ReadBmp(BuildBmp(spec), error);
    ASSERT_TRUE(image) << error;
    ExpectPixels(*image, spec);
}

// Rows are rounded up to a multiple of four bytes. At 24 bits width 1 takes 3 + 1 bytes, width 2
// takes 6 + 2, width 3 takes 9 + 3 and width 5 takes 15 + 1, while a 32-bit row never needs
// padding. The heights exceed one so that a wrong stride or row order moves pixels.
INSTANTIATE_TEST_SUITE_P(Layouts, BmpLayoutTest,
                         testing::Values(LayoutCase{"Rgb24BottomUpWidth1", 24, 1, 3},
                                         LayoutCase{"Rgb24BottomUpWidth2", 24, 2, 3},
                                         LayoutCase{"Rgb24BottomUpWidth3", 24, 3, 2},
                                         LayoutCase{"Rgb24BottomUpWidth5", 24, 5, 4},
                                         LayoutCase{"Rgb24TopDown", 24, 3, -4},
                                         LayoutCase{"Rgb32BottomUp", 32, 5, 3},
                                         LayoutCase{"Rgb32TopDown", 32, 5, -3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReaderTest, ThirtyTwoBitsIgnoreTheTopByte)
{
    BmpSpec spec = Gradient(2, 1);
    spec.bitsPerPixel = 32;
    // Two different non-zero top bytes, so a reader that passes them through fails on both pixels.
    spec.pixels = {0xFF123456, 0x80ABCDEF};
    std::string error;
    const auto image = ReadBmp(BuildBmp(spec), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixels[0], 0x00123456u);
    EXPECT_EQ(image->pixels[1], 0x00ABCDEFu);
}

TEST(BmpReaderTest, ThirtyTwoBitsWithChannelMasks)
{
    // Stored as 0xBBGGRRAA: blue in the top byte, alpha in the low one.
    BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitsPerPixel = 32;
    spec.compression = 3;
    // Masks go in the order red, green, blue. For 0x563412FF red picks 0x12, green 0x34 and blue
    // 0x56, giving 0x00123456; the low byte is under no mask, so FF and 00 there make no
    // difference.
    spec.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
    spec.pixels = {0x563412FF, 0xEFCDAB00};
    std::string error;
    const auto image = ReadBmp(BuildBmp(spec), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixels[0], 0x00123456u);
    EXPECT_EQ(image->pixels[1], 0x00ABCDEFu);
}

TEST(BmpReaderTest, NarrowChannelMasksWidenToFullRange)
{
    // 5-6-5 inside a 32-bit word: full-on channels must come out as 0xFF.
    BmpSpec spec;
    spec.width = 2;
    spec.height = 1;
    spec.bitsPerPixel = 32;
    spec.compression = 3;
    // Shifting alone would turn five set bits into 0xF8 and six into 0xFC. The first pixel,
    // 0xFFFF, has 31, 63 and 31 in its channels and must widen to 0xFFFFFF; the second fills red
    // only and must leave green and blue at zero.
    spec.masks = {0xF800, 0x07E0, 0x001F};
    spec.pixels = {0xFFFF, 0xF800};
    std::string error;
    const auto image = ReadBmp(BuildBmp(spec), error);
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->pixels[0], 0x00FFFFFFu);
    EXPECT_EQ(image->pixels[1], 0x00FF0000u);
}

// Grows the 40-byte header of a built file to `infoSize` bytes, keeping what follows it
// (channel masks included: newer headers hold them in the same place).
std::vector<uint8_t> WithLongerHeader(std::vector<uint8_t> file, uint32_t infoSize,
                                      size_t keptAfterHeader)
{
    // Needs infoSize to be at least 40 + keptAfterHeader, or the unsigned subtraction wraps to a
    // huge count. With 124 and 12 kept bytes, 72 zeros are added; with 52 and 12 none are, as the
    // masks alone make up the difference.
    const size_t extra = infoSize - 40 - keptAfterHeader;
    // 54 is the 14-byte file header plus the 40-byte info header. The zeros go in after the kept
    // bytes, so the masks stay directly behind the first 40 bytes.
    file.insert(file.begin() + 54 + static_cast<ptrdiff_t>(keptAfterHeader), extra, 0);
    Put32(file, 14, infoSize);
    // The pixels have moved, so the stored offset has to follow: for a 124-byte header it is 54 +
    // 84 = 138, with or without masks.
    Put32(file, 10,
          static_cast<uint32_t>(cdxtest::PixelOffset(BmpSpec{}) + keptAfterHeader + extra));
    return file;
}

TEST(BmpReaderTest, NewerHeaderVersionsAreReadToo)
{
    for (uint32_t infoSize : {52u, 56u, 108u, 124u}) {
        const BmpSpec plain = Gradient(3, 2);
        std::string error;
        // Nothing is kept here, so the places where masks would stand are filled with zeros. The
        // reader must not take those for real masks, since a zero mask is refused.
        auto image = ReadBmp(WithLongerHeader(BuildBmp(plain), infoSize, 0), error);
        ASSERT_TRUE(image) << infoSize << ": " << error;
        ExpectPixels(*image, plain);

        BmpSpec masked;
        masked.width = 1;
        masked.height = 1;
        masked.bitsPerPixel = 32;
        masked.compression = 3;
        masked.masks = {0x0000FF00, 0x00FF0000, 0xFF000000};
        masked.pixels = {0x563412FF};
        // 12 is the size of the three 32-bit masks.
        image = ReadBmp(WithLongerHeader(BuildBmp(masked), infoSize, 12), error);
        ASSERT_TRUE(image) << infoSize << ": " << error;
        EXPECT_EQ(image->pixels[0], 0x00123456u) << infoSize;
    }
}

TEST(BmpReaderTest, EightBitsLookUpThePalette)
{
    BmpSpec spec;
    spec.width = 3;
    spec.height = 2;
    spec.bitsPerPixel = 8;
    spec.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // With a palette these are indices, not colours. A row is three index bytes and one of
    // padding, so the second row comes out shifted if the padding is not skipped.
    spec.pixels = {0, 1, 2, 3, 2, 1};
    std::string error;
    const auto image = ReadBmp(BuildBmp(spec), error);
    ASSERT_TRUE(image) << error;
    const std::vector<uint32_t> expected = {0x000000, 0xFF0000, 0x00FF00,
                                            0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(image->pixels, expected);
}

// A well-formed 4 x 3 24-bit picture, broken in one way per case.
struct MalformedCase {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> breakIt;
};

class BmpMalformedTest : public testing::TestWithParam<MalformedCase> {};

// The reason must be present and fit on one line, but its wording is left open, because several
// cases break more than one rule and the reader may report whichever it meets first.
TEST_P(BmpMalformedTest, IsRejectedWithAReason)
{
    std::vector<uint8_t> file = BuildBmp(Gradient(4, 3));
    GetParam().breakIt(file);
    std::string error;
    const auto image = ReadBmp(file, error);
    EXPECT_FALSE(image);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(error.find('\n'), std::string::npos);
}

// The untouched file is 54 + 3 * 12 = 90 bytes with no row padding, so losing three bytes costs
// exactly one pixel and losing 16 more than a row. Height 0x80000000 is the one 32-bit value whose
// negation does not fit in an int, so it cannot simply be flipped to a top-down height.
INSTANTIATE_TEST_SUITE_P(
    Cases, BmpMalformedTest,
    testing::Values(
        MalformedCase{"Empty", [](auto& b) { b.clear(); }},
        MalformedCase{"OnlyTheFileHeader", [](auto& b) { b.resize(14); }},
        MalformedCase{"BadMagic", [](auto& b) { b[0] = 'P'; }},
        MalformedCase{"InfoHeaderTooSmall", [](auto& b) { Put32(b, 14, 12); }},
        MalformedCase{"InfoHeaderPastTheEnd", [](auto& b) { Put32(b, 14, 0x7FFFFFF0); }},
        MalformedCase{"ZeroWidth", [](auto& b) { Put32(b, 18, 0); }},
        MalformedCase{"NegativeWidth", [](auto& b) { Put32(b, 18, static_cast<uint32_t>(-4)); }},
        MalformedCase{"ZeroHeight", [](auto& b) { Put32(b, 22, 0); }},
        MalformedCase{"HugeWidth", [](auto& b) { Put32(b, 18, 16385); }},
        MalformedCase{"HugeHeight", [](auto& b) { Put32(b, 22, 0x7FFFFFFF); }},
        MalformedCase{"MostNegativeHeight", [](auto& b) { Put32(b, 22, 0x80000000u); }},
        MalformedCase{"WidthThatOverflowsRowSize", [](auto& b) { Put32(b, 18, 0xFFFFFFF0u); }},
        MalformedCase{"TwoPlanes", [](auto& b) { b[26] = 2; }},
        MalformedCase{"SixteenBits", [](auto& b) { b[28] = 16; }},
        MalformedCase{"RunLengthCompressed", [](auto& b) { Put32(b, 30, 1); }},
        MalformedCase{"Jpeg", [](auto& b) { Put32(b, 30, 4); }},
        MalformedCase{"OffsetPastTheEnd", [](auto& b) { Put32(b, 10, 0xFFFFFF00u); }},
        MalformedCase{"OffsetInsideTheHeader", [](auto& b) { Put32(b, 10, 20); }},
        MalformedCase{"LastRowTruncated",
                      [](auto& b) { b.pop_back(), b.pop_back(), b.pop_back(); }},
        MalformedCase{"RowsMissing", [](auto& b) { b.resize(b.size() - 16); }},
        MalformedCase{"MasksWithoutRoom",
                      [](auto& b) {
                          // The pixels still start at 54, right behind the header, which leaves no
                          // space for the 12 bytes of masks.
                          b[28] = 32;
                          Put32(b, 30, 3);
                      }},
        MalformedCase{"PaletteOfTooManyColours",
                      [](auto& b) {
                          // An 8-bit index reaches 256 colours at most, so 257 is one too many.
                          b[28] = 8;
                          Put32(b, 46, 257);
                      }},
        MalformedCase{"PalettePastTheEnd",
                      [](auto& b) {
                          // 200 colours are allowed at 8 bits, but their 800 bytes do not fit in a
                          // file of 90.
                          b[28] = 8;
                          Put32(b, 46, 200);
                      }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BmpReaderTest, RejectsBrokenMasksAndPaletteIndices)
{
    BmpSpec masked = Gradient(2, 1);
    masked.bitsPerPixel = 32;
    masked.compression = 3;
    // The first set has an empty red mask. In the second, red 0xF0F000 has a gap between its two
    // runs of bits and also shares bits 12 to 15 with green.
    for (const std::vector<uint32_t>& masks :
         {std::vector<uint32_t>{0, 0xFF00, 0xFF}, std::vector<uint32_t>{0xF0F000, 0xFF00, 0xFF}}) {
        masked.masks = masks;
        std::string error;
        EXPECT_FALSE(ReadBmp(BuildBmp(masked), error));
        EXPECT_FALSE(error.empty());
    }

    BmpSpec indexed;
    indexed.width = 2;
    indexed.height = 1;
    indexed.bitsPerPixel = 8;
    indexed.palette = {0x112233, 0x445566};
    indexed.pixels = {1, 2};  // 2 is past the two colours
    std::string error;
    EXPECT_FALSE(ReadBmp(BuildBmp(indexed), error));
    EXPECT_NE(error.find("palette"), std::string::npos) << error;
}

TEST(BmpReaderTest, EveryTruncationOfAGoodFileFailsCleanly)
{
    // Rows of four bytes: no padding, so every byte of the file is needed.
    BmpSpec spec = Gradient(4, 3);
    spec.bitsPerPixel = 8;
    // With all 256 colours present no index can be out of range, so the shortened files fail for
    // their length and not for a pixel value.
    spec.palette.assign(256, 0x123456);
    for (auto& p : spec.pixels) p &= 0xFF;
    const std::vector<uint8_t> file = BuildBmp(spec);
    std::string error;
    // The whole file must read first; otherwise the loop would pass on a file that was bad at any
    // length.
    ASSERT_TRUE(ReadBmp(file, error)) << error;
    for (size_t size = 0; size < file.size(); ++size) {
        // Without this a reason left by the previous size would satisfy the check below.
        error.clear();
        const std::vector<uint8_t> cut(file.begin(), file.begin() + static_cast<ptrdiff_t>(size));
        EXPECT_FALSE(ReadBmp(cut, error)) << "size " << size;
        EXPECT_FALSE(error.empty()) << "size " << size;
    }
}

}  // namespace
