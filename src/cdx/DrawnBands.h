// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Which parts of a surface were drawn on since some moment: one bit for each band of
// columns in each row. Coarse on purpose, so that marking a draw costs a few
// instructions a row; whoever reads it redoes or re-shows whole bands.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace cdx {

class DrawnBands {
public:
    DrawnBands() = default;
    // Nothing marked.
    DrawnBands(int width, int height);

    int Width() const { return width_; }
    int Height() const { return static_cast<int>(rows_.size()); }

    // The rectangle [left, right) x [top, bottom), which must lie inside the surface.
    void Mark(int left, int top, int right, int bottom)
    {
        if (left >= right) return;
        const int first = left >> shift_;
        const int last = (right - 1) >> shift_;
        const uint64_t bits = (~uint64_t{0} >> (63 - (last - first))) << first;
        for (int y = top; y < bottom; ++y) rows_[static_cast<size_t>(y)] |= bits;
        any_ = any_ || top < bottom;
    }
    void MarkAll();
    void Clear();
    bool Any() const { return any_; }

    // Calls f(left, right) for each run of marked bands in row y, in pixels, inside the
    // surface's width.
    template <typename F>
    void ForEachSpan(int y, F&& f) const
    {
        uint64_t bits = rows_[static_cast<size_t>(y)];
        while (bits != 0) {
            const int first = std::countr_zero(bits);
            const int run = std::countr_one(bits >> first);
            const int left = first << shift_;
            const int right = (first + run) << shift_;
            f(left, right < width_ ? right : width_);
            if (first + run >= 64) break;
            bits &= ~uint64_t{0} << (first + run);
        }
    }

private:
    int width_ = 0;
    int shift_ = 0;  // a band is 1 << shift_ columns
    bool any_ = false;
    std::vector<uint64_t> rows_;
};

}  // namespace cdx
