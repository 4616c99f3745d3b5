// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A CPU surface of 32-bit 0x00RRGGBB pixels with a clip rectangle. Every draw of the
// game lands on one of these, so the window and the headless runner see the same bytes.
#include <cstdint>
#include <span>
#include <vector>

// Left and top inside, right and bottom outside.
struct CDXRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class CDXSurface {
public:
    CDXSurface(int width, int height);

    int Width() const { return width_; }
    int Height() const { return height_; }
    std::span<uint32_t> Pixels() { return pixels_; }
    std::span<const uint32_t> Pixels() const { return pixels_; }
    uint32_t* Row(int y) { return pixels_.data() + static_cast<size_t>(y) * width_; }
    const uint32_t* Row(int y) const { return pixels_.data() + static_cast<size_t>(y) * width_; }

    // The clip rectangle, always inside the surface; the whole surface by default.
    const CDXRect& ClipRect() const { return clip_; }
    void SetClipRect(const CDXRect& rect);

    void FillSurface(uint32_t colour);
    // Left and top edges inside, right and bottom edges outside, clipped.
    void FillBox(int left, int top, int right, int bottom, uint32_t colour);

    // Direct pixel access. Locks are counted; PlotPixel drops points while unlocked.
    int LockPixels();
    void PlotPixel(int x, int y, uint32_t colour);
    void UnlockPixels();
    int LockCount() const { return locks_; }

private:
    int width_;
    int height_;
    std::vector<uint32_t> pixels_;
    CDXRect clip_;
    int locks_ = 0;
};
