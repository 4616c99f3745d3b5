// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXSurface.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

CDXRect WholeSurface(int width, int height) { return CDXRect{0, 0, width, height}; }

// Sets `count` pixels to one colour. Every frame starts with a fill of the whole back
// buffer, so this runs at the speed of the memory: 64 bytes a step once aligned (a
// plain loop stores four bytes at a time).
void FillPixels(uint32_t* pixels, size_t count, uint32_t colour)
{
#ifdef __SSE2__
    while (count > 0 && reinterpret_cast<uintptr_t>(pixels) % 16 != 0) {
        *pixels++ = colour;
        --count;
    }
    const __m128i four = _mm_set1_epi32(static_cast<int>(colour));
    for (; count >= 16; count -= 16, pixels += 16) {
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels), four);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 4), four);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 8), four);
        _mm_store_si128(reinterpret_cast<__m128i*>(pixels + 12), four);
    }
#endif
    std::fill(pixels, pixels + count, colour);
}

}  // namespace

CDXSurface::CDXSurface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u),
      clip_(WholeSurface(width_, height_))
{
}

void CDXSurface::SetClipRect(const CDXRect& rect)
{
    // Kept inside the surface, and never inverted: an inverted request clips everything.
    clip_.left = std::clamp(rect.left, 0, width_);
    clip_.top = std::clamp(rect.top, 0, height_);
    clip_.right = std::clamp(rect.right, clip_.left, width_);
    clip_.bottom = std::clamp(rect.bottom, clip_.top, height_);
}

void CDXSurface::FillSurface(uint32_t colour)
{
    FillPixels(pixels_.data(), pixels_.size(), colour);
}

void CDXSurface::FillBox(int left, int top, int right, int bottom, uint32_t colour)
{
    const int x0 = std::max(left, clip_.left);
    const int y0 = std::max(top, clip_.top);
    const int x1 = std::min(right, clip_.right);
    const int y1 = std::min(bottom, clip_.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) FillPixels(Row(y) + x0, static_cast<size_t>(x1 - x0), colour);
}

int CDXSurface::LockPixels()
{
    ++locks_;
    return 0;
}

void CDXSurface::PlotPixel(int x, int y, uint32_t colour)
{
    if (locks_ <= 0) return;
    if (x < clip_.left || x >= clip_.right || y < clip_.top || y >= clip_.bottom) return;
    Row(y)[x] = colour;
}

void CDXSurface::UnlockPixels()
{
    if (locks_ > 0) --locks_;
}
