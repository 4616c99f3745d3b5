// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "FileOut.h"

namespace {

// Turns an image of packed 32-bit pixels into PNG bytes in memory, then passes them to
// WriteFileAtomically, so a failed encode never reaches the disk step. The overload for opaque
// images fills in alpha and forwards to the RGBA one, which unpacks the pixels, builds a table of
// row pointers and calls Encode. While encoding, libpng hands over its output in pieces, and this
// callback appends each to the vector registered with png_set_write_fn.
void AppendBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

void NoFlush(png_structp) {}

// Encodes rows of 8-bit RGBA into memory. libpng reports errors by longjmp, so this
// function owns nothing that needs destroying.
bool Encode(png_bytepp rows, int width, int height, std::vector<uint8_t>* out)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Any libpng error after this point lands here with a non-zero result. Both structs are freed,
    // and out may already hold part of a file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, out, AppendBytes, NoFlush);
    png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows);
    png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

std::string WritePng(const std::filesystem::path& path, const ImageRgba& image)
{
    std::vector<uint8_t> rows(static_cast<size_t>(image.width) * image.height * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        uint32_t p = image.pixels[i];
        // Pixels are 0xAARRGGBB while PNG wants the bytes in R, G, B, A order: 0x80FF4010 becomes
        // FF 40 10 80.
        rows[i * 4 + 0] = static_cast<uint8_t>(p >> 16);
        rows[i * 4 + 1] = static_cast<uint8_t>(p >> 8);
        rows[i * 4 + 2] = static_cast<uint8_t>(p);
        rows[i * 4 + 3] = static_cast<uint8_t>(p >> 24);
    }
    std::vector<png_bytep> rowPointers(image.height);
    for (int y = 0; y < image.height; ++y)
        rowPointers[y] = rows.data() + static_cast<size_t>(y) * image.width * 4;
    std::vector<uint8_t> bytes;
    if (!Encode(rowPointers.data(), image.width, image.height, &bytes))
        return "cannot encode PNG " + path.string();
    return WriteFileAtomically(path, bytes);
}

std::string WritePng(const std::filesystem::path& path, const Image& image)
{
    ImageRgba opaque(image.width, image.height);
    for (size_t i = 0; i < image.pixels.size(); ++i)
        opaque.pixels[i] = 0xFF000000u | image.pixels[i];
    return WritePng(path, opaque);
}
