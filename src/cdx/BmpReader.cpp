// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/BmpReader.h"

#include <bit>

namespace cdx {

namespace {

// Decodes a bitmap held in memory into rows of 0x00RRGGBB pixels. ReadBmp has the header parsed
// first, then loads channel masks for 32-bit pictures or a palette for 8-bit ones, and only then
// works out the row layout and converts row by row. The order matters: each stage relies on limits
// the earlier one has proved, and the byte readers test no bounds themselves. Failures put a
// reason in the shared error string and end the read at once.
constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiBitfields = 3;
constexpr uint32_t kBiAlphaBitfields = 6;
constexpr size_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;

// Puts the low byte first by hand, so the result does not depend on the host's byte order or
// alignment. The caller must know that both bytes exist.
uint16_t U16(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t U32(std::span<const uint8_t> b, size_t at)
{
    return static_cast<uint32_t>(b[at]) | (static_cast<uint32_t>(b[at + 1]) << 8) |
           (static_cast<uint32_t>(b[at + 2]) << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

int32_t I32(std::span<const uint8_t> b, size_t at) { return static_cast<int32_t>(U32(b, at)); }

// One colour channel given by a bit mask: where it sits and how to widen it to 8 bits.
class Channel {
public:
    // False when the mask is empty or its bits are not contiguous.
    bool Set(uint32_t mask)
    {
        // Zero has to go first: it has 32 trailing zeros, and shifting a 32-bit value by 32 is
        // undefined.
        if (mask == 0) return false;
        shift_ = std::countr_zero(mask);
        const uint32_t bits = mask >> shift_;
        // A contiguous run shifted down to bit 0 is one less than a power of two, so adding 1
        // clears it all. Mask 0xF800 gives 31, and 31 & 32 is 0; mask 0x0F0F shares bits with its
        // successor and is refused.
        if ((bits & (bits + 1)) != 0) return false;
        width_ = std::popcount(bits);
        max_ = bits;
        return true;
    }

    uint32_t Extract(uint32_t pixel) const
    {
        const uint32_t value = (pixel >> shift_) & max_;
        // Wide channels keep their top 8 bits. Narrow ones are scaled with rounding so that full
        // intensity reaches 255: a 5-bit 16 becomes (16 * 255 + 15) / 31 = 132, and 31 becomes
        // 255.
        if (width_ >= 8) return value >> (width_ - 8);
        return (value * 255 + max_ / 2) / max_;
    }

private:
    int shift_ = 0;
    int width_ = 0;
    uint32_t max_ = 1;
};

// The sizes are 64-bit so that negating the lowest 32-bit height and multiplying the sides cannot
// overflow.
struct Header {
    uint32_t pixelOffset = 0;
    uint32_t infoSize = 0;
    int64_t width = 0;
    int64_t height = 0;  // negative: top-down
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t coloursUsed = 0;
};

// Returns false so that a check can record its reason and leave in one statement.
bool Fail(std::string& error, std::string reason)
{
    error = std::move(reason);
    return false;
}

bool ReadHeader(std::span<const uint8_t> file, Header& h, std::string& error)
{
    // These 18 bytes reach just past the info header's size field, the last thing read before that
    // size is checked.
    if (file.size() < kFileHeaderSize + 4) return Fail(error, "too short for a bitmap header");
    if (file[0] != 'B' || file[1] != 'M') return Fail(error, "not a bitmap (no 'BM' signature)");
    h.pixelOffset = U32(file, 10);
    h.infoSize = U32(file, 14);
    if (h.infoSize < kInfoHeaderSize) {
        return Fail(error, "unsupported bitmap header of " + std::to_string(h.infoSize) + " bytes");
    }
    // The subtraction cannot wrap after the first check. Passing here means at least 54 bytes are
    // present, which covers every fixed field read below.
    if (h.infoSize > file.size() - kFileHeaderSize) return Fail(error, "bitmap header truncated");
    h.width = I32(file, 18);
    h.height = I32(file, 22);
    const uint16_t planes = U16(file, 26);
    h.bitCount = U16(file, 28);
    h.compression = U32(file, 30);
    h.coloursUsed = U32(file, 46);
    if (planes != 1) return Fail(error, "bad plane count " + std::to_string(planes));
    if (h.width <= 0 || h.width > kMaxBmpSide || h.height == 0 || h.height > kMaxBmpSide ||
        h.height < -kMaxBmpSide) {
        return Fail(error, "bad picture size " + std::to_string(h.width) + " x " +
                               std::to_string(h.height) + " (at most " +
                               std::to_string(kMaxBmpSide) + " a side)");
    }
    // The side limits alone would still let through 16384 x 16384; the area limit stops at 16384 x
    // 256.
    const int64_t pixels = h.width * (h.height < 0 ? -h.height : h.height);
    if (pixels > kMaxBmpPixels) {
        return Fail(error, "picture " + std::to_string(h.width) + " x " + std::to_string(h.height) +
                               " is too large (at most " + std::to_string(kMaxBmpPixels) +
                               " pixels)");
    }
    return true;
}

// Channel masks of a 32-bit picture: from the header when it has them, else the three
// words after a 40-byte header; BI_RGB means the fixed 8-8-8 layout.
bool ReadMasks(std::span<const uint8_t> file, const Header& h, Channel (&rgb)[3],
               std::string& error)
{
    uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    if (h.compression != kBiRgb) {
        const size_t at = kFileHeaderSize + kInfoHeaderSize;
        if (at + 12 > file.size()) return Fail(error, "channel masks truncated");
        // With a 40-byte header the masks take bytes 54 to 65, so the pixels may start at 66 at
        // the earliest.
        if (h.infoSize == kInfoHeaderSize && at + 12 > h.pixelOffset) {
            return Fail(error, "channel masks overlap the pixels");
        }
        for (int i = 0; i < 3; ++i) masks[i] = U32(file, at + 4 * static_cast<size_t>(i));
    }
    for (int i = 0; i < 3; ++i) {
        if (!rgb[i].Set(masks[i])) return Fail(error, "bad channel mask");
    }
    return true;
}

bool ReadPalette(std::span<const uint8_t> file, const Header& h, std::vector<uint32_t>& palette,
                 std::string& error)
{
    // A count of zero stands for the full 256 entries. The cap also bounds the resize below.
    const uint32_t count = h.coloursUsed == 0 ? 256u : h.coloursUsed;
    if (count > 256) return Fail(error, "palette of " + std::to_string(count) + " colours");
    const uint64_t at = kFileHeaderSize + h.infoSize;
    const uint64_t end = at + 4ull * count;
    if (end > file.size() || end > h.pixelOffset) return Fail(error, "palette truncated");
    palette.resize(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Entries are stored blue, green, red and a spare byte, so a little-endian read is already
        // 0x00RRGGBB once the top byte is masked off.
        palette[i] = U32(file, static_cast<size_t>(at + 4ull * i)) & 0x00FFFFFFu;
    }
    return true;
}

}  // namespace

// The error string is written only on failure; a successful read leaves it as the caller passed
// it.
std::optional<BmpImage> ReadBmp(std::span<const uint8_t> file, std::string& error)
{
    Header h;
    if (!ReadHeader(file, h, error)) return std::nullopt;

    const bool rgb = h.compression == kBiRgb;
    const bool masked = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    if (!((h.bitCount == 24 && rgb) || (h.bitCount == 32 && (rgb || masked)) ||
          (h.bitCount == 8 && rgb))) {
        error = "unsupported format: " + std::to_string(h.bitCount) + " bits per pixel, " +
                "compression " + std::to_string(h.compression);
        return std::nullopt;
    }

    Channel channels[3];
    std::vector<uint32_t> palette;
    if (h.bitCount == 32 && !ReadMasks(file, h, channels, error)) return std::nullopt;
    if (h.bitCount == 8 && !ReadPalette(file, h, palette, error)) return std::nullopt;

    const int width = static_cast<int>(h.width);
    const bool topDown = h.height < 0;
    const int height = static_cast<int>(topDown ? -h.height : h.height);
    // Rows are padded to a multiple of 4 bytes. A 24-bit row of 5 pixels has 15 bytes of data and
    // a stride of 16.
    const uint64_t rowBytes = (static_cast<uint64_t>(width) * h.bitCount + 7) / 8;
    const uint64_t stride = (rowBytes + 3) & ~uint64_t{3};
    if (h.pixelOffset < kFileHeaderSize + h.infoSize || h.pixelOffset > file.size()) {
        error = "pixel data offset " + std::to_string(h.pixelOffset) + " outside the file";
        return std::nullopt;
    }
    // The last row needs no padding after it; every other row needs its whole stride.
    const uint64_t needed = h.pixelOffset + stride * static_cast<uint64_t>(height - 1) + rowBytes;
    // A 5 x 2 picture of 24 bits at offset 54 needs 54 + 16 + 15 = 85 bytes. This one test covers
    // every row, so the loops below read without further bounds checks.
    if (needed > file.size()) {
        error = "pixel rows truncated (" + std::to_string(file.size()) + " bytes, need " +
                std::to_string(needed) + ")";
        return std::nullopt;
    }

    BmpImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
        // Bottom-up files hold the lowest row first: with height 3, output row 0 comes from file
        // row 2.
        const int fileRow = topDown ? y : height - 1 - y;
        const uint8_t* src = file.data() + h.pixelOffset + stride * static_cast<uint64_t>(fileRow);
        uint32_t* dst = image.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width);
        switch (h.bitCount) {
            case 24:
                for (int x = 0; x < width; ++x, src += 3) {
                    dst[x] = static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8) |
                             (static_cast<uint32_t>(src[2]) << 16);
                }
                break;
            case 32:
                for (int x = 0; x < width; ++x, src += 4) {
                    const uint32_t p = static_cast<uint32_t>(src[0]) |
                                       (static_cast<uint32_t>(src[1]) << 8) |
                                       (static_cast<uint32_t>(src[2]) << 16) |
                                       (static_cast<uint32_t>(src[3]) << 24);
                    // Bits outside the three masks, such as alpha, are dropped.
                    dst[x] = (channels[0].Extract(p) << 16) | (channels[1].Extract(p) << 8) |
                             channels[2].Extract(p);
                }
                break;
            default:  // 8-bit palettised
                for (int x = 0; x < width; ++x) {
                    const uint8_t index = src[x];
                    // A palette may have fewer than 256 entries, so each index is checked before
                    // use; one bad index discards the whole picture.
                    if (index >= palette.size()) {
                        error = "pixel colour index " + std::to_string(index) +
                                " beyond the palette of " + std::to_string(palette.size());
                        return std::nullopt;
                    }
                    dst[x] = palette[index];
                }
                break;
        }
    }
    return image;
}

}  // namespace cdx
