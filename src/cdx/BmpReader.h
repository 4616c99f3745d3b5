// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A hardened reader of Windows bitmap files: every size, offset and row is checked
// against the bytes actually there before a pixel is read.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace cdx {

inline constexpr int kMaxBmpSide = 16384;
// What one picture may cost: 4 million pixels (16 MiB once decoded). Our largest sheet
// has a fifth of that; a header that declares more is refused before any allocation.
inline constexpr int64_t kMaxBmpPixels = int64_t{2048} * 2048;

struct BmpImage {
    int width = 0;
    int height = 0;
    // Top row first, 0x00RRGGBB.
    std::vector<uint32_t> pixels;
};

// Uncompressed 24- and 32-bit pictures (32-bit also with channel masks) and 8-bit
// palettised ones, stored bottom-up or top-down. Anything else, or anything malformed,
// gives nullopt with a one-line reason in `error`.
std::optional<BmpImage> ReadBmp(std::span<const uint8_t> file, std::string& error);

}  // namespace cdx
