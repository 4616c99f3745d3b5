// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A CPU surface of 32-bit 0x00RRGGBB pixels with a clip rectangle. Every draw of the
// game lands on one of these, so the window and the headless runner see the same bytes.
//
// The surface remembers where it was drawn on. Frames repeat a few large draws (the clear
// of the play field, the panel): a large fill or opaque copy that repeats one of the last
// two is done again only in the bands drawn on since, and the display shows only the
// bands drawn on since the last picture it showed. Pixels reached directly (Pixels(),
// Row()) count as drawn everywhere.
#include <array>
#include <cstddef>
#include <cstdint>
#include <new>
#include <span>
#include <vector>

#include "cdx/DrawnBands.h"

// Left and top inside, right and bottom outside.
struct CDXRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

namespace cdx {

// Pixels start on a cache line: where the width is a multiple of 16 pixels, every row
// does, and so does every band of 16 columns that a repeated fill redoes. The browser's
// allocator gives only 8-byte alignment; off a 16-byte boundary, the fill stored most of
// each band one pixel at a time on its way to and from its vector steps.
template <typename T>
struct CacheLineAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlignment{64};

    CacheLineAllocator() = default;
    template <typename U>
    CacheLineAllocator(const CacheLineAllocator<U>&)
    {
    }
    T* allocate(size_t count)
    {
        return static_cast<T*>(::operator new(count * sizeof(T), kAlignment));
    }
    void deallocate(T* p, size_t /*count*/) { ::operator delete(p, kAlignment); }
    template <typename U>
    bool operator==(const CacheLineAllocator<U>&) const
    {
        return true;
    }
};

}  // namespace cdx

class CDXSurface {
public:
    CDXSurface(int width, int height);
    // A copy is a surface of its own: a copy repeated from it is not one from the original.
    CDXSurface(const CDXSurface& other);
    CDXSurface& operator=(const CDXSurface& other);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::span<uint32_t> Pixels()
    {
        DrawnAnywhere();
        return pixels_;
    }
    std::span<const uint32_t> Pixels() const { return pixels_; }
    uint32_t* Row(int y)
    {
        DrawnAnywhere();
        return pixels_.data() + static_cast<size_t>(y) * width_;
    }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }
    // For a draw inside `rect` (which must lie inside the surface): the pixel at its top
    // left, rows Width() apart. The rectangle counts as drawn on.
    uint32_t* DrawInto(const CDXRect& rect);

    // The clip rectangle, always inside the surface; the whole surface by default.
    const CDXRect& ClipRect() const { return clip_; }
    void SetClipRect(const CDXRect& rect);

    void FillSurface(uint32_t colour);
    // Left and top edges inside, right and bottom edges outside, clipped.
    void FillBox(int left, int top, int right, int bottom, uint32_t colour);
    // Copies `source` from (sourceX, sourceY) into `rect`; both must lie inside their
    // surfaces, and the surfaces must differ.
    void CopyRect(const CDXSurface& source, int sourceX, int sourceY, const CDXRect& rect);

    // Direct pixel access. Locks are counted; PlotPixel drops points while unlocked.
    int LockPixels();
    void PlotPixel(int x, int y, uint32_t colour);
    void UnlockPixels();
    int LockCount() const { return locks_; }

    // Where the surface was drawn on since ClearDrawn(), or null when that is not known
    // (never cleared: a surface no display shows keeps no count; or its pixels were
    // reached directly).
    const cdx::DrawnBands* Drawn() const
    {
        return trackDrawn_ && !drawnAnywhere_ ? &drawn_ : nullptr;
    }
    void ClearDrawn();

private:
    // A fill or an opaque copy kept to be repeated: what and where, and the bands drawn
    // on since it was last done.
    struct Repeat {
        enum class Kind { None, Fill, Copy };
        Kind kind = Kind::None;
        CDXRect rect;
        uint32_t colour = 0;
        uint64_t sourceId = 0;
        uint64_t sourceDraws = 0;
        int sourceX = 0;
        int sourceY = 0;
        uint64_t directReaches = 0;  // directReaches_ when it was done
        uint64_t lastUse = 0;
        cdx::DrawnBands since;
        // The area drawn over it since, counted until it reaches half of the draw's: then
        // the whole draw is quicker than many parts of it, and nothing more is marked.
        int64_t drawnOver = 0;
        bool overDrawn = false;

        bool SameDraw(const Repeat& other) const;
    };
    // Draws `draw` inside its rectangle with `row(left, right, y)`, only in the bands
    // drawn on since the same draw was last done, when it was.
    template <typename RowFn>
    void Repeatable(const Repeat& draw, RowFn row);
    void MarkDrawn(const CDXRect& rect, const Repeat* except = nullptr);
    void DrawnAnywhere();
    uint32_t* RawRow(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }

    int width_;
    int height_;
    std::vector<uint32_t, cdx::CacheLineAllocator<uint32_t>> pixels_;
    CDXRect clip_;
    int locks_ = 0;
    uint64_t id_;         // this surface among all, for the copies that repeat
    uint64_t draws_ = 0;  // draws so far, counted to know when a source changed
    uint64_t directReaches_ = 0;
    uint64_t repeatClock_ = 0;
    bool drawnAnywhere_ = false;
    bool trackDrawn_ = false;
    cdx::DrawnBands drawn_;
    std::array<Repeat, 2> repeats_;
};
