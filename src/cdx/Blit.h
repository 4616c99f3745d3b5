// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The copy at the heart of every sprite draw: a rectangle of one surface onto another,
// clipped to the target's clip rectangle once, then copied row by row.
#include <cstdint>
#include <span>
#include <vector>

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

// The columns [begin, end) of one row of a frame, counted from the frame's left edge,
// outside which that row holds only the key; begin == end when it is all key. `solid`
// when no pixel inside it is the key: such a row is copied without looking at the key.
struct KeyedSpan {
    int begin = 0;
    int end = 0;
    bool solid = false;
};

// One span for each row of `from` (which must lie inside `source`).
std::vector<KeyedSpan> FindKeyedSpans(const CDXSurface& source, SourceRect from, uint32_t key);

// BlitKeyed that looks only inside each row's span (`spans` from FindKeyedSpans for the
// same rectangle and key): the same pixels, without comparing the margins. Spans of
// another size are ignored.
void BlitKeyed(const CDXSurface& source, SourceRect from, std::span<const KeyedSpan> spans,
               CDXSurface& target, int64_t destX, int64_t destY, uint32_t key);

}  // namespace cdx
