// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXSurface.h"

#include <algorithm>
#include <cstddef>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "cdx/CpuFeatures.h"
#ifdef KORVALD_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

CDXRect WholeSurface(int width, int height) { return CDXRect{0, 0, width, height}; }

// Sets `count` pixels to one colour. Every frame starts with a fill of the back buffer's
// play field, so this runs at the speed of the memory: 64 bytes a step once aligned (a
// plain loop stores four bytes at a time).
void FillPixelsSse2(uint32_t* pixels, size_t count, uint32_t colour)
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

#ifdef KORVALD_AVX2_PATHS
// 32-byte stores, aligned; the row's unaligned first and last eight pixels are stored
// once each, over what the aligned steps store too (a fifth faster than 16-byte steps).
__attribute__((target("avx2"))) void FillPixelsAvx2(uint32_t* pixels, size_t count, uint32_t colour)
{
    if (count < 8) return std::fill(pixels, pixels + count, colour);
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(colour));
    uint32_t* const end = pixels + count;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), eight);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), eight);
    auto* at = reinterpret_cast<uint32_t*>((reinterpret_cast<uintptr_t>(pixels) + 32) &
                                           ~static_cast<uintptr_t>(31));
    for (; end - at >= 16; at += 16) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(at), eight);
        _mm256_store_si256(reinterpret_cast<__m256i*>(at + 8), eight);
    }
    if (end - at >= 8) _mm256_store_si256(reinterpret_cast<__m256i*>(at), eight);
}
#endif

using FillPixelsFn = void (*)(uint32_t* pixels, size_t count, uint32_t colour);

// The widest stores this processor takes, chosen on first use.
FillPixelsFn ChosenFillPixels()
{
    static const FillPixelsFn chosen = [] {
#ifdef KORVALD_AVX2_PATHS
        if (cdx::HasAvx2()) return FillPixelsAvx2;
#endif
        return FillPixelsSse2;
    }();
    return chosen;
}

void FillPixels(uint32_t* pixels, size_t count, uint32_t colour)
{
    ChosenFillPixels()(pixels, count, colour);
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
    const FillPixelsFn fill = ChosenFillPixels();
    for (int y = y0; y < y1; ++y) fill(Row(y) + x0, static_cast<size_t>(x1 - x0), colour);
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
