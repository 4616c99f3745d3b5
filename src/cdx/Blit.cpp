#include "cdx/Blit.h"

#include <algorithm>
#include <cstring>

#include "cdx/CDXSurface.h"

#ifdef __SSE2__
#include <emmintrin.h>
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

// One row of a keyed copy: four pixels at a time where SSE2 is there, choosing between
// source and target by a compare mask instead of a branch.
inline void KeyedRow(const uint32_t* src, uint32_t* dst, int count, uint32_t key)
{
    int i = 0;
#ifdef __SSE2__
    const __m128i keys = _mm_set1_epi32(static_cast<int>(key));
    for (; i + 4 <= count; i += 4) {
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        const __m128i isKey = _mm_cmpeq_epi32(s, keys);
        const __m128i mixed = _mm_or_si128(_mm_and_si128(isKey, d), _mm_andnot_si128(isKey, s));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mixed);
    }
#endif
    for (; i < count; ++i) {
        if (src[i] != key) dst[i] = src[i];
    }
}

}  // namespace

void BlitOpaque(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
                int64_t destY)
{
    ClippedBlit b;
    if (!Clip(from, target.ClipRect(), destX, destY, b)) return;
    const size_t rowBytes = static_cast<size_t>(b.width) * sizeof(uint32_t);
    for (int row = 0; row < b.height; ++row) {
        std::memcpy(target.Row(b.dstY + row) + b.dstX, source.Row(b.srcY + row) + b.srcX, rowBytes);
    }
}

void BlitKeyed(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
               int64_t destY, uint32_t key)
{
    ClippedBlit b;
    if (!Clip(from, target.ClipRect(), destX, destY, b)) return;
    for (int row = 0; row < b.height; ++row) {
        KeyedRow(source.Row(b.srcY + row) + b.srcX, target.Row(b.dstY + row) + b.dstX, b.width,
                 key);
    }
}

}  // namespace cdx
