// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/sdl/PngReader.h"

#include <png.h>

#include <cstring>

#include "io/FileReader.h"

namespace cdx {

namespace {

// Icons are small; a file or a picture larger than this is not one of ours.
constexpr uint64_t kMaxPngBytes = 4u << 20;
constexpr png_uint_32 kMaxSide = 1024;

}  // namespace

std::optional<RgbaPicture> ReadPngRgba(const std::string& path, std::string& error)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(path, kMaxPngBytes, failure);
    if (!bytes) {
        error = failure.reason;
        return std::nullopt;
    }
    png_image image;
    // libpng wants the struct zeroed apart from the version before a read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&image, bytes->data(), bytes->size()) == 0) {
        error = image.message;
        return std::nullopt;
    }
    // Only the header has been read so far, so an oversized picture is refused before its pixels
    // are allocated; at most 1024 * 1024 * 4 bytes, 4 MiB, pass.
    if (image.width == 0 || image.height == 0 || image.width > kMaxSide ||
        image.height > kMaxSide) {
        // Leaving before the finishing call, which would release libpng's read state, so it is
        // released here.
        png_image_free(&image);
        error = "not an icon-sized picture";
        return std::nullopt;
    }
    // Set before PNG_IMAGE_SIZE, which depends on it: 64 x 64 gives 16384 bytes.
    image.format = PNG_FORMAT_RGBA;
    RgbaPicture picture;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgba.resize(PNG_IMAGE_SIZE(image));
    // Stride 0 means tightly packed rows.
    if (png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr) == 0) {
        error = image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

}  // namespace cdx
