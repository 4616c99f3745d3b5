// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXSurface.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <tuple>

#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include "cdx/CpuFeatures.h"
#ifdef KORVALD_AVX2_PATHS
#include <immintrin.h>
#endif

namespace {

// Holds the pixels and does the drawing, redoing a large repeated fill or copy only where
// something has drawn over it. Fills and copies describe themselves in a Repeat and go through
// Repeatable, which compares that with two kept records and calls a row function for whole rows or
// just the marked bands. Draws through MarkDrawn mark the records they overlap, while pixels
// handed out by the non-const Pixels() and Row() end every record's validity through
// DrawnAnywhere.
CDXRect WholeSurface(int width, int height) { return CDXRect{0, 0, width, height}; }

uint64_t NewSurfaceId()
{
    // Ids start at 1, so the 0 a fresh Repeat holds as sourceId matches no surface. Only
    // uniqueness matters, hence the relaxed order.
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

int64_t Area(const CDXRect& r) { return int64_t{r.right - r.left} * (r.bottom - r.top); }

// Edges are half-open, so rectangles that merely touch do not overlap: columns 0 to 16 and 16 to
// 32 share none.
bool Overlap(const CDXRect& a, const CDXRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool operator==(const CDXRect& a, const CDXRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Sets `count` pixels to one colour. Every frame starts with a fill of the back buffer's
// play field, so this runs at the speed of the memory: 64 bytes a step once aligned (a
// plain loop stores four bytes at a time).
void FillPixelsSse2(uint32_t* pixels, size_t count, uint32_t colour)
{
#ifdef __SSE2__
    // The stores below need a 16-byte boundary, which is at most three pixels away.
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
    // Finishes the up to 15 pixels left over, or does the whole run where SSE2 is not built in.
    std::fill(pixels, pixels + count, colour);
}

#ifdef KORVALD_AVX2_PATHS
// 32-byte stores, aligned; the row's unaligned first and last eight pixels are stored
// once each, over what the aligned steps store too (a fifth faster than 16-byte steps).
__attribute__((target("avx2"))) void FillPixelsAvx2(uint32_t* pixels, size_t count, uint32_t colour)
{
    // With fewer than eight pixels, the two unaligned stores would write outside the run.
    if (count < 8) return std::fill(pixels, pixels + count, colour);
    const __m256i eight = _mm256_set1_epi32(static_cast<int>(colour));
    uint32_t* const end = pixels + count;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels), eight);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 8), eight);
    // Moves on to the next 32-byte boundary, a full 32 bytes when already on one; the first store
    // has covered what is skipped. For 20 pixels from an aligned start, the stores cover 0-7,
    // 12-19 and then 8-15.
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

}  // namespace

CDXSurface::CDXSurface(int width, int height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_), 0u),
      clip_(WholeSurface(width_, height_)),
      id_(NewSurfaceId())
{
}

// The kept records are not copied and tracking starts off, so the copy's first large draw is done
// whole and Drawn() gives null until ClearDrawn().
CDXSurface::CDXSurface(const CDXSurface& other)
    : width_(other.width_),
      height_(other.height_),
      pixels_(other.pixels_),
      clip_(other.clip_),
      locks_(other.locks_),
      id_(NewSurfaceId()),
      drawnAnywhere_(true)
{
}

CDXSurface& CDXSurface::operator=(const CDXSurface& other)
{
    if (this == &other) return *this;
    width_ = other.width_;
    height_ = other.height_;
    pixels_ = other.pixels_;
    clip_ = other.clip_;
    locks_ = other.locks_;
    // The bands in drawn_ may still have the old size; with tracking off, none are marked there
    // until ClearDrawn() has rebuilt them.
    trackDrawn_ = false;
    // The id stays the same, so the step in draws_ is what tells later copies from this surface
    // that its pixels changed.
    DrawnAnywhere();
    return *this;
}

// A copy matches only while its source's draw count stands still: taken at count 5, it no longer
// matches once one plotted pixel makes that 6.
bool CDXSurface::Repeat::SameDraw(const Repeat& other) const
{
    if (kind != other.kind || !(rect == other.rect)) return false;
    if (kind == Kind::Fill) return colour == other.colour;
    return sourceId == other.sourceId && sourceDraws == other.sourceDraws &&
           sourceX == other.sourceX && sourceY == other.sourceY;
}

// Runs once, when the pointer is handed out. Later writes through a kept pointer go unnoticed, so
// ask for the pixels again after any other draw.
void CDXSurface::DrawnAnywhere()
{
    ++draws_;
    ++directReaches_;
    drawnAnywhere_ = true;
}

void CDXSurface::ClearDrawn()
{
    if (drawn_.Width() != width_ || drawn_.Height() != height_) {
        drawn_ = cdx::DrawnBands(width_, height_);
    }
    drawn_.Clear();
    drawnAnywhere_ = false;
    trackDrawn_ = true;
}

void CDXSurface::MarkDrawn(const CDXRect& rect, const Repeat* except)
{
    ++draws_;
    if (trackDrawn_) drawn_.Mark(rect.left, rect.top, rect.right, rect.bottom);
    for (Repeat& repeat : repeats_) {
        if (&repeat == except || repeat.kind == Repeat::Kind::None || repeat.overDrawn) continue;
        if (!Overlap(repeat.rect, rect)) continue;
        repeat.since.Mark(rect.left, rect.top, rect.right, rect.bottom);
        // Adds the full area of each draw, even where draws cover each other or reach outside the
        // record. A record of 800 x 600 gives up once the sum passes 240,000 pixels.
        repeat.drawnOver += Area(rect);
        repeat.overDrawn = repeat.drawnOver * 2 > Area(repeat.rect);
    }
}

uint32_t* CDXSurface::DrawInto(const CDXRect& rect)
{
    MarkDrawn(rect);
    return RawRow(rect.top) + rect.left;
}

// The row function must write just the columns and row it is given, because a repeat calls it for
// pieces of the rectangle.
template <typename RowFn>
void CDXSurface::Repeatable(const Repeat& draw, RowFn row)
{
    const CDXRect& r = draw.rect;
    ++repeatClock_;
    for (Repeat& repeat : repeats_) {
        if (!repeat.SameDraw(draw) || repeat.directReaches != directReaches_) continue;
        if (repeat.overDrawn) break;  // done whole below
        // Bands can reach past the rectangle's edges. At width 800 a band has 16 columns, so a
        // rectangle ending at column 100 touches band 6 (96 to 111), and the clamp below stops the
        // row at 100.
        const uint64_t inside = repeat.since.Columns(r.left, r.right);
        // Everything else inside the rectangle still holds what this draw left there.
        std::array<cdx::DrawnBands*, std::tuple_size_v<decltype(repeats_)>> others{};
        size_t overlapping = 0;
        for (Repeat& other : repeats_) {
            if (&other != &repeat && other.kind != Repeat::Kind::None && Overlap(other.rect, r)) {
                others[overlapping++] = &other.since;
            }
        }
        for (int y = r.top; y < r.bottom; ++y) {
            const uint64_t bands = repeat.since.RowBits(y) & inside;
            if (bands == 0) continue;
            repeat.since.ForEachSpanOf(bands, [&](int left, int right) {
                row(std::max(left, r.left), std::min(right, r.right), y);
            });
            if (trackDrawn_) drawn_.MarkRow(y, bands);
            // The redone bands now cover what the other record drew there, so it must redo them in
            // its turn.
            for (size_t i = 0; i < overlapping; ++i) others[i]->MarkRow(y, bands);
        }
        ++draws_;
        repeat.since.Clear();
        repeat.drawnOver = 0;
        repeat.lastUse = repeatClock_;
        return;
    }
    for (int y = r.top; y < r.bottom; ++y) row(r.left, r.right, y);
    // Must come before the record is kept: marked afterwards, the draw would count as drawn over
    // itself and be overDrawn from the start.
    MarkDrawn(r);
    // Only large draws are worth remembering; a small one (the heat gauge, a box that
    // moves) would only push them out.
    if (Area(r) * 8 < int64_t{width_} * height_) return;
    // Kept in place of a stale record of the same draw, else of the one used longest ago.
    auto same = std::find_if(repeats_.begin(), repeats_.end(),
                             [&](const Repeat& repeat) { return repeat.SameDraw(draw); });
    // An unused record has lastUse 0, below any clock value stored here, so it is taken before a
    // used one.
    Repeat& kept = same != repeats_.end() ? *same
                                          : *std::min_element(repeats_.begin(), repeats_.end(),
                                                              [](const Repeat& a, const Repeat& b) {
                                                                  return a.lastUse < b.lastUse;
                                                              });
    // Taken out first because the assignment below replaces the whole record; this way the row
    // storage is reused when the size fits.
    cdx::DrawnBands since = std::move(kept.since);
    kept = draw;
    if (since.Width() == width_ && since.Height() == height_) {
        since.Clear();
    } else {
        since = cdx::DrawnBands(width_, height_);
    }
    kept.since = std::move(since);
    kept.drawnOver = 0;
    kept.overDrawn = false;
    kept.directReaches = directReaches_;
    kept.lastUse = repeatClock_;
}

void CDXSurface::SetClipRect(const CDXRect& rect)
{
    // Kept inside the surface, and never inverted: an inverted request clips everything.
    clip_.left = std::clamp(rect.left, 0, width_);
    clip_.top = std::clamp(rect.top, 0, height_);
    // Relies on the left edge being set already: left 500 and right 300 on a width of 800 give
    // right 500, an empty clip.
    clip_.right = std::clamp(rect.right, clip_.left, width_);
    clip_.bottom = std::clamp(rect.bottom, clip_.top, height_);
}

void CDXSurface::FillSurface(uint32_t colour)
{
    // An empty surface has no columns, and DrawnBands::Columns needs a non-empty range. The clip
    // rectangle plays no part in this fill.
    if (pixels_.empty()) return;
    Repeat draw;
    draw.kind = Repeat::Kind::Fill;
    draw.rect = WholeSurface(width_, height_);
    draw.colour = colour;
    const FillPixelsFn fill = ChosenFillPixels();
    Repeatable(draw, [&](int x0, int x1, int y) {
        fill(RawRow(y) + x0, static_cast<size_t>(x1 - x0), colour);
    });
}

void CDXSurface::FillBox(int left, int top, int right, int bottom, uint32_t colour)
{
    Repeat draw;
    draw.kind = Repeat::Kind::Fill;
    // The record keeps the clipped box, so the same call under another clip rectangle can count as
    // a different draw.
    draw.rect = {std::max(left, clip_.left), std::max(top, clip_.top), std::min(right, clip_.right),
                 std::min(bottom, clip_.bottom)};
    draw.colour = colour;
    if (draw.rect.left >= draw.rect.right || draw.rect.top >= draw.rect.bottom) return;
    const FillPixelsFn fill = ChosenFillPixels();
    Repeatable(draw, [&](int x0, int x1, int y) {
        fill(RawRow(y) + x0, static_cast<size_t>(x1 - x0), colour);
    });
}

void CDXSurface::CopyRect(const CDXSurface& source, int sourceX, int sourceY, const CDXRect& rect)
{
    if (rect.left >= rect.right || rect.top >= rect.bottom) return;
    Repeat draw;
    draw.kind = Repeat::Kind::Copy;
    draw.rect = rect;
    draw.sourceId = source.id_;
    draw.sourceDraws = source.draws_;
    draw.sourceX = sourceX;
    draw.sourceY = sourceY;
    Repeatable(draw, [&](int x0, int x1, int y) {
        // The source is const, so this Row() leaves its draw count alone; otherwise no later copy
        // would match. With rect.left 100 and sourceX 20, a piece starting at column 112 reads
        // from source column 32.
        std::memcpy(RawRow(y) + x0, source.Row(sourceY + y - rect.top) + sourceX + x0 - rect.left,
                    static_cast<size_t>(x1 - x0) * sizeof(uint32_t));
    });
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
    RawRow(y)[x] = colour;
    // Marks the one band holding the pixel, where going through Row() would have counted the whole
    // surface as drawn.
    MarkDrawn({x, y, x + 1, y + 1});
}

void CDXSurface::UnlockPixels()
{
    // An unlock without a lock is ignored, so the next LockPixels() still enables plotting.
    if (locks_ > 0) --locks_;
}
