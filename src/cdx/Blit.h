#pragma once
// The copy at the heart of every sprite draw: a rectangle of one surface onto another,
// clipped to the target's clip rectangle once, then copied row by row.
#include <cstdint>

class CDXSurface;

namespace cdx {

struct SourceRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Copies `from` (which must lie inside `source`) with its top-left corner at
// (destX, destY) of `target`, dropping what falls outside the target's clip rectangle.
void BlitOpaque(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
                int64_t destY);
// The same, but source pixels equal to `key` leave the target as it was.
void BlitKeyed(const CDXSurface& source, SourceRect from, CDXSurface& target, int64_t destX,
               int64_t destY, uint32_t key);

}  // namespace cdx
