// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Small fixtures for the kit's tests: a scratch folder, a saved-and-restored platform
// configuration, and bitmap files built byte by byte.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "cdx/Platform.h"
#include "support/Files.h"

namespace cdxtest {

// A fresh folder under the system's temporary directory, removed with its content.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::string File(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Puts the platform configuration back as it was when the test ends.
class ConfigGuard {
public:
    explicit ConfigGuard(cdx::DisplayMode mode);
    ~ConfigGuard();

private:
    cdx::PlatformConfig saved_;
};

void WriteFile(const std::string& path, std::span<const uint8_t> bytes);
void WriteFile(const std::string& path, const std::string& text);

// What a bitmap file says about itself; the builder lays out headers, palette and rows
// from it, and tests break single fields to make malformed files.
struct BmpSpec {
    int width = 0;
    int height = 0;  // negative: rows stored top-down
    int bitsPerPixel = 24;
    uint32_t compression = 0;
    std::vector<uint32_t> masks;    // written after a 40-byte header when not empty
    std::vector<uint32_t> palette;  // 0x00RRGGBB entries for 8-bit pictures
    // Pixels top row first: 0x00RRGGBB, or palette indices for 8-bit pictures.
    std::vector<uint32_t> pixels;
};

std::vector<uint8_t> BuildBmp(const BmpSpec& spec);

// The offset of the pixel rows in a file built from `spec`.
uint32_t PixelOffset(const BmpSpec& spec);

// A picture whose every pixel differs: 0x00YYXX plus a tag in the top byte of the colour.
BmpSpec Gradient(int width, int height, uint32_t tag = 0x40);

}  // namespace cdxtest
