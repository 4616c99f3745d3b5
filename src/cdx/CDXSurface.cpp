#include "cdx/CDXSurface.h"

#include <algorithm>

namespace {

CDXRect WholeSurface(int width, int height) { return CDXRect{0, 0, width, height}; }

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

void CDXSurface::FillSurface(uint32_t colour) { std::fill(pixels_.begin(), pixels_.end(), colour); }

void CDXSurface::FillBox(int left, int top, int right, int bottom, uint32_t colour)
{
    const int x0 = std::max(left, clip_.left);
    const int y0 = std::max(top, clip_.top);
    const int x1 = std::min(right, clip_.right);
    const int y1 = std::min(bottom, clip_.bottom);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y) {
        uint32_t* row = Row(y);
        std::fill(row + x0, row + x1, colour);
    }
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
