// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Bmp.h"

namespace {

// Serialises an image into a complete BMP file in memory: file header, info header, then pixel
// rows. Put16 and Put32 emit the low byte first whatever the host's byte order. Everything is
// appended to one vector, so the order of the calls is the file's layout and must not change.
void Put16(std::vector<uint8_t>& out, uint32_t v)
{
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

}  // namespace

std::vector<uint8_t> EncodeBmp(const Image& image)
{
    constexpr uint32_t kFileHeader = 14;
    constexpr uint32_t kInfoHeader = 40;
    // Rounds the row up to a multiple of 4: width 9 needs 27 bytes, and (27 + 3) & ~3 gives 28.
    const uint32_t rowBytes = (static_cast<uint32_t>(image.width) * 3 + 3) & ~3u;
    const uint32_t dataBytes = rowBytes * static_cast<uint32_t>(image.height);

    std::vector<uint8_t> out;
    out.reserve(kFileHeader + kInfoHeader + dataBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, kFileHeader + kInfoHeader + dataBytes);
    Put32(out, 0);  // reserved
    // Offset of the first pixel: 54, as no palette follows the headers.
    Put32(out, kFileHeader + kInfoHeader);

    Put32(out, kInfoHeader);
    Put32(out, static_cast<uint32_t>(image.width));
    Put32(out, static_cast<uint32_t>(image.height));  // positive: bottom-up
    Put16(out, 1);                                    // planes
    Put16(out, 24);                                   // bits per pixel
    Put32(out, 0);                                    // no compression
    Put32(out, dataBytes);
    Put32(out, 2835);  // 72 dpi, in pixels per metre
    Put32(out, 2835);
    Put32(out, 0);  // palette colours
    Put32(out, 0);  // important colours

    for (int y = image.height - 1; y >= 0; --y) {
        size_t rowStart = out.size();
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.At(x, y);
            out.push_back(static_cast<uint8_t>(p));        // blue
            out.push_back(static_cast<uint8_t>(p >> 8));   // green
            out.push_back(static_cast<uint8_t>(p >> 16));  // red
        }
        // Zero-fills the padding, one byte for width 9.
        out.resize(rowStart + rowBytes, 0);
    }
    return out;
}
