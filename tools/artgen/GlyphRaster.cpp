// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "GlyphRaster.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <stdexcept>

// Turns single characters of a font face into 8-bit coverage maps through FreeType. The
// constructor starts the library, opens the face and fixes its pixel size; Render loads a
// character into the face's one glyph slot and copies the pixels out, so an earlier result
// survives the next call. Render is const yet changes the shared face, so calls on one object must
// not overlap.
struct GlyphRaster::Library {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
};

int GlyphCoverage::FirstInkColumn() const
{
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            if (At(x, y) > 0) return x;
    return width;
}

int GlyphCoverage::LastInkColumn() const
{
    for (int x = width - 1; x >= 0; --x)
        for (int y = 0; y < height; ++y)
            if (At(x, y) > 0) return x;
    return -1;
}

GlyphRaster::GlyphRaster(const std::string& fontPath, int pixelSize)
    : ft_(std::make_unique<Library>()), path_(fontPath)
{
    if (FT_Init_FreeType(&ft_->library) != 0) throw std::runtime_error("cannot start FreeType");
    // A throwing constructor never reaches the destructor, so each failure from here on releases
    // by hand what the earlier steps opened.
    if (FT_New_Face(ft_->library, fontPath.c_str(), 0, &ft_->face) != 0) {
        FT_Done_FreeType(ft_->library);
        throw std::runtime_error("cannot open font " + fontPath);
    }
    if (FT_Set_Pixel_Sizes(ft_->face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(ft_->face);
        FT_Done_FreeType(ft_->library);
        throw std::runtime_error("cannot size font " + fontPath);
    }
}

GlyphRaster::~GlyphRaster()
{
    // The face belongs to the library, so it goes first.
    FT_Done_Face(ft_->face);
    FT_Done_FreeType(ft_->library);
}

GlyphCoverage GlyphRaster::Render(char32_t code, float squeeze) const
{
    // FreeType matrices are 16.16 fixed point: a squeeze of 0.5 becomes 0x8000. The transform
    // stays on the face, so every call sets it anew.
    FT_Matrix narrow{static_cast<FT_Fixed>(squeeze * 0x10000), 0, 0, 0x10000};
    FT_Set_Transform(ft_->face, &narrow, nullptr);
    FT_UInt index = FT_Get_Char_Index(ft_->face, code);
    if (FT_Load_Glyph(ft_->face, index, FT_LOAD_TARGET_LIGHT) != 0 ||
        FT_Render_Glyph(ft_->face->glyph, FT_RENDER_MODE_LIGHT) != 0)
        throw std::runtime_error("cannot render a glyph of " + path_);

    const FT_GlyphSlot slot = ft_->face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    GlyphCoverage glyph;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.height = static_cast<int>(bitmap.rows);
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * glyph.height);
    // Rows in FreeType's buffer are pitch bytes apart, which may exceed the width; the copy packs
    // them tightly, as At expects.
    for (int y = 0; y < glyph.height; ++y)
        for (int x = 0; x < glyph.width; ++x)
            glyph.coverage[static_cast<size_t>(y) * glyph.width + x] =
                bitmap.buffer[y * bitmap.pitch + x];
    return glyph;
}
