// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
#include "cdx/sdl/PictureScaler.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "cdx/CpuFeatures.h"
#ifdef KORVALD_AVX2_PATHS
#include <immintrin.h>
#endif

namespace cdx {

namespace {

// Positions in 16.16 fixed point; weights of 7 bits, so that a weighted channel
// (at most 255 * 128) fits a signed 16-bit lane.
constexpr int kWeightBits = 7;
constexpr int kWeightOne = 1 << kWeightBits;

void FillBlack(uint32_t* row, int count)
{
    if (count > 0) std::memset(row, 0, static_cast<size_t>(count) * sizeof(uint32_t));
}

// Black everywhere outside rect.
void ClearAround(PixelsOut out, ScreenRect rect)
{
    for (int y = 0; y < out.height; ++y) {
        uint32_t* row = out.pixels + static_cast<std::ptrdiff_t>(y) * out.pitch;
        if (y < rect.y || y >= rect.y + rect.h) {
            FillBlack(row, out.width);
        } else {
            FillBlack(row, rect.x);
            FillBlack(row + rect.x + rect.w, out.width - rect.x - rect.w);
        }
    }
}

uint32_t* RowAt(PixelsOut out, ScreenRect rect, int y)
{
    return out.pixels + static_cast<std::ptrdiff_t>(rect.y + y) * out.pitch + rect.x;
}

const uint32_t* RowAt(PixelsIn in, int y)
{
    return in.pixels + static_cast<std::ptrdiff_t>(y) * in.pitch;
}

#if defined(KORVALD_AVX2_PATHS)
// The blend of two rows below, 32 channels a step: each pair of bytes times its pair of
// weights in one multiply-add. A weight of 128 does not fit the signed byte that takes
// it, so a row that takes all of one of the two is that row times 128. Returns the
// channels done.
__attribute__((target("avx2"))) int BlendRowsAvx2(const uint8_t* a, const uint8_t* b, int channels,
                                                  int weight, uint16_t* blended)
{
    int i = 0;
    if (weight == 0 || weight == kWeightOne) {
        const uint8_t* whole = weight == 0 ? a : b;
        for (; i + 16 <= channels; i += 16) {
            const __m256i wide =
                _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(whole + i)));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + i),
                                _mm256_slli_epi16(wide, kWeightBits));
        }
        return i;
    }
    const __m256i weights = _mm256_set1_epi16(
        static_cast<int16_t>((kWeightOne - weight) | (static_cast<unsigned>(weight) << 8)));
    for (; i + 32 <= channels; i += 32) {
        const __m256i va = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a + i));
        const __m256i vb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b + i));
        // Within each 128-bit lane: channels 0-7 and 16-23, then 8-15 and 24-31.
        const __m256i low = _mm256_maddubs_epi16(_mm256_unpacklo_epi8(va, vb), weights);
        const __m256i high = _mm256_maddubs_epi16(_mm256_unpackhi_epi8(va, vb), weights);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + i),
                            _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(blended + i + 16),
                            _mm256_permute2x128_si256(low, high, 0x31));
    }
    return i;
}

// Two output pixels: each one's pair of neighbours in the blended row, weighted by its
// column and summed in 32 bits per channel.
__attribute__((target("avx2"))) inline __m256i BlendTwoAvx2(const uint16_t* blended,
                                                            const int* sources,
                                                            const int16_t* weights, int x)
{
    // (left, right) of each channel side by side, for the pairwise multiply-add.
    const __m256i interleave =
        _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15, 0, 1, 8, 9, 2, 3, 10,
                         11, 4, 5, 12, 13, 6, 7, 14, 15);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + sources[x] * 4));
    const __m128i b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(blended + sources[x + 1] * 4));
    const __m256i pairs =
        _mm256_shuffle_epi8(_mm256_inserti128_si256(_mm256_castsi128_si256(a), b, 1), interleave);
    const __m256i w = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + x * 8));
    return _mm256_srli_epi32(_mm256_madd_epi16(pairs, w), 2 * kWeightBits);
}

// Eight output pixels a step, brought back to bytes. Returns the pixels done.
__attribute__((target("avx2"))) int BlendColumnsAvx2(const uint16_t* blended, const int* sources,
                                                     const int16_t* weights, uint32_t* to,
                                                     int count)
{
    // The packs leave pixels 0 2 4 6 in the low lane and 1 3 5 7 in the high one.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i low = _mm256_packs_epi32(BlendTwoAvx2(blended, sources, weights, x),
                                               BlendTwoAvx2(blended, sources, weights, x + 2));
        const __m256i high = _mm256_packs_epi32(BlendTwoAvx2(blended, sources, weights, x + 4),
                                                BlendTwoAvx2(blended, sources, weights, x + 6));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(to + x),
                            _mm256_permutevar8x32_epi32(_mm256_packus_epi16(low, high), order));
    }
    return x;
}
#endif

// One source row pair blended with weights (128 - weight, weight), per channel, into
// 16-bit sums of 14 significant bits.
void BlendRows(const uint32_t* top, const uint32_t* bottom, int width, int weight,
               uint16_t* blended)
{
    const auto* a = reinterpret_cast<const uint8_t*>(top);
    const auto* b = reinterpret_cast<const uint8_t*>(bottom);
    const int channels = width * 4;
    int i = 0;
#if defined(KORVALD_AVX2_PATHS)
    if (HasAvx2()) i = BlendRowsAvx2(a, b, channels, weight, blended);
#endif
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wa = _mm_set1_epi16(static_cast<int16_t>(kWeightOne - weight));
    const __m128i wb = _mm_set1_epi16(static_cast<int16_t>(weight));
    for (; i + 16 <= channels; i += 16) {
        const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
        const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(va, zero), wa),
                                         _mm_mullo_epi16(_mm_unpacklo_epi8(vb, zero), wb));
        const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(va, zero), wa),
                                         _mm_mullo_epi16(_mm_unpackhi_epi8(vb, zero), wb));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blended + i + 8), hi);
    }
#endif
    for (; i < channels; ++i) {
        blended[i] = static_cast<uint16_t>((kWeightOne - weight) * a[i] + weight * b[i]);
    }
}

}  // namespace

ScreenRect PictureRect(int outWidth, int outHeight, int pictureWidth, int pictureHeight,
                       bool wholeSteps)
{
    // The viewport, in output pixels, and the scale SDL keeps as a float.
    const float wantAspect = static_cast<float>(pictureWidth) / static_cast<float>(pictureHeight);
    const float realAspect = static_cast<float>(outWidth) / static_cast<float>(outHeight);
    float scale = 1.0f;
    ScreenRect view;
    if (wholeSteps) {
        scale = static_cast<float>(wantAspect > realAspect ? outWidth / pictureWidth
                                                           : outHeight / pictureHeight);
        scale = std::max(scale, 1.0f);
        view.w = static_cast<int>(std::floor(pictureWidth * scale));
        view.h = static_cast<int>(std::floor(pictureHeight * scale));
        view.x = (outWidth - view.w) / 2;
        view.y = (outHeight - view.h) / 2;
    } else if (std::fabs(wantAspect - realAspect) < 0.0001) {
        scale = static_cast<float>(outWidth) / static_cast<float>(pictureWidth);
        view = {0, 0, outWidth, outHeight};
    } else if (wantAspect > realAspect) {
        scale = static_cast<float>(outWidth) / static_cast<float>(pictureWidth);
        view.w = outWidth;
        view.h = static_cast<int>(std::floor(pictureHeight * scale));
        view.y = (outHeight - view.h) / 2;
    } else {
        scale = static_cast<float>(outHeight) / static_cast<float>(pictureHeight);
        view.h = outHeight;
        view.w = static_cast<int>(std::floor(pictureWidth * scale));
        view.x = (outWidth - view.w) / 2;
    }
    // The picture covers the viewport in logical units, taken back to pixels.
    const float logicalWidth = static_cast<float>(static_cast<double>(view.w) / scale);
    const float logicalHeight = static_cast<float>(static_cast<double>(view.h) / scale);
    return {view.x, view.y, static_cast<int>(logicalWidth * scale),
            static_cast<int>(logicalHeight * scale)};
}

std::vector<int> PictureScaler::NearestTaps(int sourceSize, int outSize)
{
    // Each output pixel takes the source pixel under its centre.
    std::vector<int> taps(static_cast<size_t>(outSize));
    const uint32_t step =
        (static_cast<uint32_t>(sourceSize) << 16) / static_cast<uint32_t>(outSize);
    uint32_t position = step / 2;
    for (int& tap : taps) {
        tap = static_cast<int>(position >> 16);
        position += step;
    }
    return taps;
}

std::vector<PictureScaler::Tap> PictureScaler::LinearTaps(int sourceSize, int outSize)
{
    // Output pixel centres mapped onto the source, rounded as pixman does; those left of
    // the first source centre or right of the last take that edge pixel whole.
    std::vector<Tap> taps(static_cast<size_t>(outSize));
    const int step = static_cast<int>((static_cast<uint32_t>(sourceSize) << 16) /
                                      static_cast<uint32_t>(outSize));
    int position = (step + 1) / 2 - (1 << 15);
    for (Tap& tap : taps) {
        if (sourceSize < 2 || position < 0) {
            tap = {0, 0};
        } else if (static_cast<int>(static_cast<uint32_t>(position) >> 16) > sourceSize - 2) {
            tap = {sourceSize - 2, kWeightOne};
        } else {
            tap = {position >> 16, (position >> (16 - kWeightBits)) & (kWeightOne - 1)};
        }
        position += step;
    }
    return taps;
}

void PictureScaler::ForgetOutput() { cleared_ = {}; }

std::span<const ScreenRect> PictureScaler::Draw(PixelsIn picture, PixelsOut out, ScreenRect rect,
                                                ScaleFilter filter, const DrawnBands* changed)
{
    changedRects_.assign(1, ScreenRect{0, 0, out.width, out.height});
    // The black around the picture stays from the last draw into the same output.
    const ClearedOutput cleared{out.pixels, out.width, out.height, out.pitch, rect};
    if (!(cleared == cleared_)) {
        ClearAround(out, rect);
        cleared_ = cleared;
        changed = nullptr;
    }
    if (rect.w <= 0 || rect.h <= 0 || picture.width <= 0 || picture.height <= 0) {
        return changedRects_;
    }
    if (rect.w == picture.width && rect.h == picture.height) {
        if (changed != nullptr && changed->Width() == picture.width &&
            changed->Height() == picture.height) {
            CopyChanged(picture, out, rect, *changed);
            return changedRects_;
        }
        for (int y = 0; y < rect.h; ++y) {
            std::memcpy(RowAt(out, rect, y), RowAt(picture, y),
                        static_cast<size_t>(rect.w) * sizeof(uint32_t));
        }
        return changedRects_;
    }
    const TableSizes sizes{picture.width, picture.height, rect.w, rect.h, filter};
    if (!(sizes == tableSizes_)) {
        tableSizes_ = sizes;
        changed = nullptr;
        BuildTables(sizes);
    }
    if (changed != nullptr && changed->Width() == picture.width &&
        changed->Height() == picture.height) {
        ScaleChanged(picture, out, rect, scaled_, *changed);
    } else {
        ScalePart(picture, out, rect, scaled_, {0, 0, rect.w, rect.h});
    }
    return changedRects_;
}

void PictureScaler::BuildTables(const TableSizes& sizes)
{
    scaled_.filter = sizes.filter;
    if (sizes.filter == ScaleFilter::Nearest) {
        nearestColumns_ = NearestTaps(sizes.sourceWidth, sizes.outWidth);
        scaled_.nearestRows = NearestTaps(sizes.sourceHeight, sizes.outHeight);
        rowSources_ = scaled_.nearestRows;
        return;
    }
    scaled_.linearRows = LinearTaps(sizes.sourceHeight, sizes.outHeight);
    rowSources_.resize(scaled_.linearRows.size());
    for (size_t y = 0; y < rowSources_.size(); ++y) rowSources_[y] = scaled_.linearRows[y].index;
    linearColumns_ = LinearTaps(sizes.sourceWidth, sizes.outWidth);
    columnWeights_.resize(linearColumns_.size() * 8);
    columnSources_.resize(linearColumns_.size());
    for (size_t x = 0; x < linearColumns_.size(); ++x) {
        columnSources_[x] = linearColumns_[x].index;
        for (size_t c = 0; c < 4; ++c) {
            columnWeights_[x * 8 + c * 2] =
                static_cast<int16_t>(kWeightOne - linearColumns_[x].weight);
            columnWeights_[x * 8 + c * 2 + 1] = static_cast<int16_t>(linearColumns_[x].weight);
        }
    }
    // One spare pixel: a column that takes none of the next one still reads it.
    blendedRow_.assign(static_cast<size_t>(sizes.sourceWidth + 1) * 4, 0);
}

void PictureScaler::CopyChanged(PixelsIn picture, PixelsOut out, ScreenRect rect,
                                const DrawnBands& changed)
{
    // Drawn on is not always changed: a frame draws its text and panel again as they
    // were. Only pixels that differ are copied and reported, in strips of rows, so the
    // window system is sent a few rectangles rather than one a row.
    constexpr int kStripRows = 8;
    changedRects_.clear();
    for (int top = 0; top < rect.h; top += kStripRows) {
        const int bottom = std::min(top + kStripRows, rect.h);
        int left = rect.w;
        int right = 0;
        for (int y = top; y < bottom; ++y) {
            const uint32_t* from = RowAt(picture, y);
            uint32_t* to = RowAt(out, rect, y);
            changed.ForEachSpan(y, [&](int begin, int end) {
                const size_t bytes = static_cast<size_t>(end - begin) * sizeof(uint32_t);
                if (std::memcmp(to + begin, from + begin, bytes) == 0) return;
                std::memcpy(to + begin, from + begin, bytes);
                left = std::min(left, begin);
                right = std::max(right, end);
            });
        }
        if (left >= right) continue;
        ReportStrip({rect.x + left, rect.y + top, right - left, bottom - top});
    }
}

void PictureScaler::ScaleChanged(PixelsIn picture, PixelsOut out, ScreenRect rect,
                                 const Scaled& scaled, const DrawnBands& changed)
{
    // The output pixels that read the bands drawn on, a few source rows at a time: points
    // drawn all over the picture leave few bands drawn on in so few rows. As the unscaled
    // copy does, each strip of kStripRows source rows reports one rectangle.
    constexpr int kStripRows = 8;
    constexpr int kDrawRows = 2;
    const bool linear = scaled.filter == ScaleFilter::Linear;
    const std::span<const int> columns =
        linear ? std::span<const int>(columnSources_) : std::span<const int>(nearestColumns_);
    const std::span<const int> rows = rowSources_;
    // A filtered output pixel reads its source pixel and the next one.
    const int reach = linear ? 1 : 0;
    changedRects_.clear();
    for (int stripTop = 0; stripTop < picture.height; stripTop += kStripRows) {
        const int stripBottom = std::min(stripTop + kStripRows, picture.height);
        Part drawn{rect.w, rect.h, 0, 0};
        for (int top = stripTop; top < stripBottom; top += kDrawRows) {
            const int bottom = std::min(top + kDrawRows, stripBottom);
            uint64_t bands = 0;
            for (int y = top; y < bottom; ++y) bands |= changed.RowBits(y);
            if (bands == 0) continue;
            // Plain names: a lambda may not take structured bindings in every compiler.
            const std::pair<int, int> outRows = OutputRange(rows, top - reach, bottom);
            const int outTop = outRows.first;
            const int outBottom = outRows.second;
            if (outTop >= outBottom) continue;
            changed.ForEachSpanOf(bands, [&](int begin, int end) {
                const auto [outLeft, outRight] = OutputRange(columns, begin - reach, end);
                if (outLeft >= outRight) return;
                ScalePart(picture, out, rect, scaled, Part{outLeft, outTop, outRight, outBottom});
                drawn = Part{std::min(drawn.left, outLeft), std::min(drawn.top, outTop),
                             std::max(drawn.right, outRight), std::max(drawn.bottom, outBottom)};
            });
        }
        if (drawn.left >= drawn.right) continue;
        ReportStrip({rect.x + drawn.left, rect.y + drawn.top, drawn.right - drawn.left,
                     drawn.bottom - drawn.top});
    }
}

void PictureScaler::ReportStrip(ScreenRect strip)
{
    // A strip that meets or overlaps the one above it with the same columns extends it
    // (filtered strips overlap by a row), so a tall change is one rectangle.
    ScreenRect* last = changedRects_.empty() ? nullptr : &changedRects_.back();
    if (last != nullptr && last->x == strip.x && last->w == strip.w &&
        last->y + last->h >= strip.y) {
        last->h = std::max(last->h, strip.y + strip.h - last->y);
    } else {
        changedRects_.push_back(strip);
    }
}

std::pair<int, int> PictureScaler::OutputRange(std::span<const int> sources, int first, int end)
{
    // Sources ascend with the output, so the outputs that read [first, end) are a range.
    const auto begin = std::lower_bound(sources.begin(), sources.end(), first);
    const auto stop = std::lower_bound(begin, sources.end(), end);
    return {static_cast<int>(begin - sources.begin()), static_cast<int>(stop - sources.begin())};
}

void PictureScaler::ScalePart(PixelsIn picture, PixelsOut out, ScreenRect rect,
                              const Scaled& scaled, Part part)
{
    if (scaled.filter == ScaleFilter::Nearest) {
        DrawNearest(picture, out, rect, scaled.nearestRows, part);
    } else {
        DrawLinear(picture, out, rect, scaled.linearRows, part);
    }
}

void PictureScaler::DrawNearest(PixelsIn picture, PixelsOut out, ScreenRect rect,
                                std::span<const int> rows, Part part)
{
    const int* columns = nearestColumns_.data();
    const size_t rowBytes = static_cast<size_t>(part.right - part.left) * sizeof(uint32_t);
    for (int y = part.top; y < part.bottom; ++y) {
        uint32_t* to = RowAt(out, rect, y);
        if (y > part.top && rows[y] == rows[y - 1]) {
            std::memcpy(to + part.left, RowAt(out, rect, y - 1) + part.left, rowBytes);
            continue;
        }
        const uint32_t* from = RowAt(picture, rows[y]);
        for (int x = part.left; x < part.right; ++x) to[x] = from[columns[x]];
    }
}

void PictureScaler::DrawLinear(PixelsIn picture, PixelsOut out, ScreenRect rect,
                               std::span<const Tap> rows, Part part)
{
    const Tap* columns = linearColumns_.data();
    uint16_t* blended = blendedRow_.data();
    // The source columns these output columns read: each one's pixel and the next.
    const int sourceLeft = columns[part.left].index;
    const int sourceRight = std::min(columns[part.right - 1].index + 2, picture.width);
    const size_t rowBytes = static_cast<size_t>(part.right - part.left) * sizeof(uint32_t);
    for (int y = part.top; y < part.bottom; ++y) {
        uint32_t* to = RowAt(out, rect, y);
        if (y > part.top && rows[y].index == rows[y - 1].index &&
            rows[y].weight == rows[y - 1].weight) {
            std::memcpy(to + part.left, RowAt(out, rect, y - 1) + part.left, rowBytes);
            continue;
        }
        const uint32_t* top = RowAt(picture, rows[y].index);
        // A row that takes none of the next one must not read it (it may not exist).
        const uint32_t* bottom = rows[y].weight == 0 ? top : RowAt(picture, rows[y].index + 1);
        BlendRows(top + sourceLeft, bottom + sourceLeft, sourceRight - sourceLeft, rows[y].weight,
                  blended + static_cast<std::ptrdiff_t>(sourceLeft) * 4);
        int x = part.left;
#if defined(KORVALD_AVX2_PATHS)
        if (HasAvx2()) {
            x += BlendColumnsAvx2(blended, columnSources_.data() + x, columnWeights_.data() + x * 8,
                                  to + x, part.right - x);
        }
#endif
#if defined(__SSE2__)
        const auto* weights = reinterpret_cast<const __m128i*>(columnWeights_.data());
        const auto pixel = [&](int column) {
            const uint16_t* at = blended + static_cast<std::ptrdiff_t>(columns[column].index) * 4;
            const __m128i left = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at));
            const __m128i right = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at + 4));
            const __m128i sums =
                _mm_madd_epi16(_mm_unpacklo_epi16(left, right), _mm_loadu_si128(weights + column));
            return _mm_srli_epi32(sums, 2 * kWeightBits);
        };
        for (; x + 4 <= part.right; x += 4) {
            const __m128i first = _mm_packs_epi32(pixel(x), pixel(x + 1));
            const __m128i second = _mm_packs_epi32(pixel(x + 2), pixel(x + 3));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(to + x), _mm_packus_epi16(first, second));
        }
#endif
        for (; x < part.right; ++x) {
            const uint16_t* at = blended + static_cast<std::ptrdiff_t>(columns[x].index) * 4;
            const int right = columns[x].weight;
            const int left = kWeightOne - right;
            uint32_t value = 0;
            for (int c = 0; c < 4; ++c) {
                const uint32_t channel = (left * at[c] + right * at[c + 4]) >> (2 * kWeightBits);
                value |= std::min(channel, 255u) << (8 * c);
            }
            to[x] = value;
        }
    }
}

}  // namespace cdx
