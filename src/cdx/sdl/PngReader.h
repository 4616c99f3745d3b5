// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Reads a PNG picture of our own (the window's icon) as straight RGBA bytes.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace cdx {

struct RgbaPicture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;  // width * height * 4 bytes, rows top to bottom
};

// The picture, or nullopt with `error` set to a short reason: missing, too large, or not
// a PNG libpng can read.
std::optional<RgbaPicture> ReadPngRgba(const std::string& path, std::string& error);

}  // namespace cdx
