// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/Blit.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cdx/CDXSurface.h"
#include "cdx/CpuFeatures.h"

#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace cdx {

namespace {

// The part of a draw that survives clipping: source and target origins and the size.
struct ClippedBlit {
    int srcX, srcY, dstX, dstY, width, height;
};

bool Clip(SourceRect from, const CDXRect& clip, int64_t destX, int64_t destY, ClippedBlit& out)
{
    const int64_t x0 = std::max<int64_t>(destX, clip.left);
    const int64_t y0 = std::max<int64_t>(destY, clip.top);
    const int64_t x1 = std::min<int64_t>(destX + from.width, clip.right);
    const int64_t y1 = std::min<int64_t>(destY + from.height, clip.bottom);
    if (x0 >= x1 || y0 >= y1) return false;
    out.srcX = from.x + static_cast<int>(x0 - destX);
    out.srcY = from.y + static_cast<int>(y0 - destY);
    out.dstX = static_cast<int>(x0);
    out.dstY = static_cast<int>(y0);
    out.width = static_cast<int>(x1 - x0);
    out.height = static_cast<int>(y1 - y0);
    return true;
}

using KeyedRowFn = void (*)(const uint32_t* src, uint32_t* dst, int count, uint32_t key);

void KeyedRowScalar(const uint32_t* src, uint32_t* dst, int count, uint32_t key)
{
    for (int i = 0; i < count; ++i) {
        if (src[i] != key) dst[i] = src[i];
    }
}

using CopyRowFn = void (*)(const uint32_t* src, uint32_t* dst, int count);

void CopyRowPlain(const uint32_t* src, uint32_t* dst, int count)
{
    std::memcpy(dst, src, static_cast<size_t>(count) * sizeof(uint32_t));
}

// Rows of a keyed copy choose between source and target by a compare mask instead of a
// branch, several pixels a step. A row whose length is no whole number of steps ends
// with a step that overlaps the one before it, worked out before the others are stored
// (so its loads never wait on their stores): where the two overlap they choose alike.
#ifdef __SSE2__
inline __m128i KeyedStep(const uint32_t* src, const uint32_t* dst, __m128i keys)
{
    const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src));
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
    const __m128i isKey = _mm_cmpeq_epi32(s, keys);
    return _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s));
}

// A row with no key inside: copied without reading the target (a target read right
// after overlapping stores of the sprite before waits for them). The last step overlaps
// the one before it; every step is loaded before any is stored.
void CopyRowSse2(const uint32_t* src, uint32_t* dst, int count)
{
    if (count < 4) return CopyRowPlain(src, dst, count);
    const __m128i tail = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + count - 4));
    for (int i = 0; i < count - 4; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + count - 4), tail);
}

void KeyedRowSse2(const uint32_t* src, uint32_t* dst, int count, uint32_t key)
{
    if (count < 4) return KeyedRowScalar(src, dst, count, key);
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    const int last = count - 4;
    const __m128i tail = KeyedStep(src + last, dst + last, keys);
    for (int i = 0; i < last; i += 4) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), KeyedStep(src + i, dst + i, keys));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + last), tail);
}
#endif

#ifdef KORVALD_AVX2_PATHS
__attribute__((target("avx2"))) inline __m256i KeyedStepAvx2(const uint32_t* src,
                                                             const uint32_t* dst, __m256i keys)
{
    const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(dst));
    return _mm256_blendv_epi8(s, d, _mm256_cmpeq_epi32(s, keys));
}

// A sprite's solid rows are mostly short (a smoke puff's are 8 to 18 pixels): a first and
// a last step that may overlap cover rows of up to 16 pixels without a loop.
__attribute__((target("avx2"))) void CopyRowAvx2(const uint32_t* src, uint32_t* dst, int count)
{
    if (count < 8) return CopyRowSse2(src, dst, count);
    const __m256i head = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src));
    const __m256i tail = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + count - 8));
    for (int i = 8; i < count - 8; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i)));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst), head);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + count - 8), tail);
}

__attribute__((target("avx2"))) void KeyedRowAvx2(const uint32_t* src, uint32_t* dst, int count,
                                                  uint32_t key)
{
    if (count < 8) return KeyedRowSse2(src, dst, count, key);
    const __m256i keys = _mm256_set1_epi32(static_cast<int>(key));
    const int last = count - 8;
    const __m256i tail = KeyedStepAvx2(src + last, dst + last, keys);
    for (int i = 0; i < last; i += 8) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i),
                            KeyedStepAvx2(src + i, dst + i, keys));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + last), tail);
}
#endif

// Every row of a keyed draw, each inside its span when there are spans; `Row` is
// inlined into the loop, one loop for each width of step.
template <KeyedRowFn Row, CopyRowFn Copy>
inline void KeyedRows(const CDXSurface& source, SourceRect from, std::span<const KeyedSpan> spans,
                      CDXSurface& target, const ClippedBlit& b, uint32_t key)
{
    // The clipped columns, counted from the frame's left edge like the spans.
    const int left = b.srcX - from.x;
    const int right = left + b.width;
    // Rows are stepped by pointer from each surface's row, at column `left`: few enough
    // values live in the loop that none waits in memory.
    const ptrdiff_t srcPitch = source.Width();
    const ptrdiff_t dstPitch = target.Width();
    const uint32_t* src = source.Row(b.srcY) + b.srcX;
    uint32_t* dst = target.DrawInto({b.dstX, b.dstY, b.dstX + b.width, b.dstY + b.height});
    if (spans.empty()) {
        for (int row = 0; row < b.height; ++row, src += srcPitch, dst += dstPitch) {
            Row(src, dst, b.width, key);
        }
        return;
    }
    const KeyedSpan* span = spans.data() + (b.srcY - from.y);
    const KeyedSpan* const spansEnd = span + b.height;
    for (; span != spansEnd; ++span, src += srcPitch, dst += dstPitch) {
        const int begin = std::max(span->begin, left);
        const int end = std::min(span->end, right);
        if (begin >= end) continue;
        const ptrdiff_t skip = begin - left;
        if (span->solid) {
            Copy(src + skip, dst + skip, end - begin);
        } else {
            Row(src + skip, dst + skip, end - begin, key);
        }
    }
}

using KeyedRowsFn = void (*)(const CDXSurface& source, SourceRect from,
                             std::span<const KeyedSpan> spans, CDXSurface& target,
                             const ClippedBlit& b, uint32_t key);

#ifdef KORVALD_AVX2_PATHS
__attribute__((target("avx2"), flatten)) void KeyedRowsAvx2(const CDXSurface& source,
                                                            SourceRect from,
                                                            std::span<const KeyedSpan> spans,
                                                            CDXSurface& target,
                                                            const ClippedBlit& b, uint32_t key)
{
    KeyedRows<KeyedRowAvx2, CopyRowAvx2>(source, from, spans, target, b, key);
}
#endif

// The widest steps this processor takes, chosen on first use (so a draw made before
// main still finds them).
KeyedRowsFn ChosenKeyedRows()
{
    static const KeyedRowsFn chosen = [] {
#ifdef KORVALD_AVX2_PATHS
        if (HasAvx2()) return KeyedRowsAvx2;
#endif
#ifdef __SSE2__
        return KeyedRows<KeyedRowSse2, CopyRowSse2>;
#else
        return KeyedRows<KeyedRowScalar, CopyRowPlain>;
#endif
    }();
    return chosen;
}

}  // namespace

void BlitOpaque(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
                int64_t destY)
{
    ClippedBlit b;
    if (!Clip(from, target.ClipRect(), destX, destY, b)) return;
    const CDXRect to{b.dstX, b.dstY, b.dstX + b.width, b.dstY + b.height};
    if (&source != &target) return target.CopyRect(source, b.srcX, b.srcY, to);
    const size_t rowBytes = static_cast<size_t>(b.width) * sizeof(uint32_t);
    uint32_t* dst = target.DrawInto(to);
    for (int row = 0; row < b.height; ++row, dst += target.Width()) {
        std::memmove(dst, source.Row(b.srcY + row) + b.srcX, rowBytes);
    }
}

void BlitKeyed(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
               int64_t destY, uint32_t key)
{
    BlitKeyed(source, from, {}, target, destX, destY, key);
}

std::vector<KeyedSpan> FindKeyedSpans(const CDXSurface& source, SourceRect from, uint32_t key)
{
    std::vector<KeyedSpan> spans(static_cast<size_t>(std::max(from.height, 0)));
    for (int row = 0; row < from.height; ++row) {
        const uint32_t* pixels = source.Row(from.y + row) + from.x;
        int begin = 0;
        while (begin < from.width && pixels[begin] == key) ++begin;
        int end = from.width;
        while (end > begin && pixels[end - 1] == key) --end;
        const bool solid = std::find(pixels + begin, pixels + end, key) == pixels + end;
        spans[static_cast<size_t>(row)] = begin < end ? KeyedSpan{begin, end, solid} : KeyedSpan{};
    }
    return spans;
}

void BlitKeyed(const CDXSurface& source, SourceRect from, std::span<const KeyedSpan> spans,
               CDXSurface& target, int64_t destX, int64_t destY, uint32_t key)
{
    ClippedBlit b;
    if (!Clip(from, target.ClipRect(), destX, destY, b)) return;
    // Spans that do not fit the rectangle are not used.
    if (spans.size() != static_cast<size_t>(from.height)) spans = {};
    ChosenKeyedRows()(source, from, spans, target, b, key);
}

}  // namespace cdx
