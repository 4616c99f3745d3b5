// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/TestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

namespace cdxtest {

// Gives tests a scratch folder, a platform configuration that is put back afterwards, and bitmap
// files made in memory. The folder and the configuration live as long as their guard objects. For
// bitmaps, a spec is filled by hand or by a gradient, turned into bytes, and can then be written
// into the scratch folder.
TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "korvald-cdx-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so the string holds the real folder name afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    path_ = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // A test may have taken away its own access to the folder, which would stop the removal. The
    // error_code overloads keep a filesystem error from throwing out of the destructor.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// The copy is taken in the initializer, before the body resets the configuration to its defaults.
ConfigGuard::ConfigGuard(cdx::DisplayMode mode) : saved_(cdx::Config())
{
    cdx::Config() = cdx::PlatformConfig{};
    cdx::Config().mode = mode;
}

ConfigGuard::~ConfigGuard() { cdx::Config() = saved_; }

void WriteFile(const std::string& path, std::span<const uint8_t> bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void WriteFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

namespace {

void Put16(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    out[at] = static_cast<uint8_t>(v);
    out[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

size_t Stride(const BmpSpec& spec)
{
    const size_t rowBytes = (static_cast<size_t>(spec.width) * spec.bitsPerPixel + 7) / 8;
    // Rows are padded to a multiple of four bytes: three 24-bit pixels take 9 bytes and give a
    // stride of 12.
    return (rowBytes + 3) & ~size_t{3};
}

}  // namespace

uint32_t PixelOffset(const BmpSpec& spec)
{
    return static_cast<uint32_t>(14 + 40 + 4 * spec.masks.size() + 4 * spec.palette.size());
}

std::vector<uint8_t> BuildBmp(const BmpSpec& spec)
{
    const int rows = spec.height < 0 ? -spec.height : spec.height;
    const size_t stride = Stride(spec);
    const uint32_t offset = PixelOffset(spec);
    // The zero fill also supplies the row padding and the header fields not set below.
    std::vector<uint8_t> out(offset + stride * rows, 0);
    out[0] = 'B';
    out[1] = 'M';
    Put32(out, 2, static_cast<uint32_t>(out.size()));
    Put32(out, 10, offset);
    Put32(out, 14, 40);
    Put32(out, 18, static_cast<uint32_t>(spec.width));
    Put32(out, 22, static_cast<uint32_t>(spec.height));
    Put16(out, 26, 1);
    Put16(out, 28, static_cast<uint32_t>(spec.bitsPerPixel));
    Put32(out, 30, spec.compression);
    Put32(out, 46, static_cast<uint32_t>(spec.palette.size()));
    size_t at = 54;
    for (uint32_t mask : spec.masks) Put32(out, at, mask), at += 4;
    for (uint32_t colour : spec.palette) Put32(out, at, colour), at += 4;

    for (int y = 0; y < rows; ++y) {
        // Pixels come top row first, so a positive height flips them: with 3 rows, y = 0 goes to
        // file row 2.
        const int fileRow = spec.height < 0 ? y : rows - 1 - y;
        size_t p = offset + stride * fileRow;
        for (int x = 0; x < spec.width; ++x) {
            const uint32_t v = spec.pixels[static_cast<size_t>(y) * spec.width + x];
            if (spec.bitsPerPixel == 8) {
                out[p++] = static_cast<uint8_t>(v);
            } else {
                const int bytes = spec.bitsPerPixel / 8;
                // Low byte first, so 0x00RRGGBB at 24 bits is stored as blue, green, red.
                for (int i = 0; i < bytes; ++i) out[p++] = static_cast<uint8_t>(v >> (8 * i));
            }
        }
    }
    return out;
}

BmpSpec Gradient(int width, int height, uint32_t tag)
{
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    const int rows = height < 0 ? -height : height;
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < width; ++x) {
            // With tag 0x40, x = 2 and y = 1 give 0x400102. Values stay distinct only while width
            // and rows are at most 256.
            spec.pixels.push_back((tag << 16) | (static_cast<uint32_t>(y) << 8) |
                                  static_cast<uint32_t>(x));
        }
    }
    return spec;
}

}  // namespace cdxtest
