// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "cdx/CDXSurface.h"
#include "cdx/Platform.h"
#include "io/ReplaceFile.h"

namespace cdx {

namespace {

struct PngFailure {
    char message[256] = "";
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message)
{
    auto* failure = static_cast<PngFailure*>(png_get_error_ptr(png));
    std::snprintf(failure->message, sizeof failure->message, "%s", message);
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

// The picture is made in memory, then written as a whole (see io::WriteNewFile).
void AppendToBuffer(png_structp png, png_bytep data, png_size_t length)
{
    auto* buffer = static_cast<std::vector<png_byte>*>(png_get_io_ptr(png));
    try {
        buffer->insert(buffer->end(), data, data + length);
    } catch (const std::bad_alloc&) {
        png_error(png, "out of memory");
    }
}

void NoFlush(png_structp) {}

// Writes the rows; false with `failure` filled when libpng gives up. Kept free of C++
// objects with destructors, because libpng leaves it by longjmp.
bool WritePng(std::vector<png_byte>& out, const CDXSurface& surface, png_bytep rowBuffer,
              PngFailure& failure)
{
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &failure, OnPngError, OnPngWarning);
    if (png == nullptr) {
        std::snprintf(failure.message, sizeof failure.message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        if (failure.message[0] == '\0') {
            std::snprintf(failure.message, sizeof failure.message, "out of memory");
        }
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendToBuffer, NoFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(surface.Width()),
                 static_cast<png_uint_32>(surface.Height()), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < surface.Height(); ++y) {
        const uint32_t* row = surface.Row(y);
        for (int x = 0; x < surface.Width(); ++x) {
            rowBuffer[3 * x + 0] = static_cast<png_byte>(row[x] >> 16);
            rowBuffer[3 * x + 1] = static_cast<png_byte>(row[x] >> 8);
            rowBuffer[3 * x + 2] = static_cast<png_byte>(row[x]);
        }
        png_write_row(png, rowBuffer);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string SavePng(const CDXSurface& surface, const std::string& path, bool* taken)
{
    if (surface.Width() <= 0 || surface.Height() <= 0) return path + ": empty picture";
    std::vector<png_byte> rowBuffer(static_cast<size_t>(surface.Width()) * 3);
    std::vector<png_byte> encoded;
    PngFailure failure;
    if (!WritePng(encoded, surface, rowBuffer.data(), failure)) {
        return "cannot write " + path + ": " + failure.message;
    }
    if (taken != nullptr) return io::CreateNewFile(path, encoded, *taken);
    // Beside the path and renamed over it: a file there is replaced only when the new one
    // is whole, and nothing but a regular file is ever replaced.
    return io::WriteNewFile(path, encoded);
}

}  // namespace cdx
