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
    // Columns in a band.
    int BandWidth() const { return 1 << shift_; }

    // The bands that hold columns [left, right), a non-empty range inside the width.
    uint64_t Columns(int left, int right) const
    {
        const int first = left >> shift_;
        const int last = (right - 1) >> shift_;
        return (~uint64_t{0} >> (63 - (last - first))) << first;
    }
    uint64_t RowBits(int y) const { return rows_[static_cast<size_t>(y)]; }
    void MarkRow(int y, uint64_t bands)
    {
        rows_[static_cast<size_t>(y)] |= bands;
        any_ = any_ || bands != 0;
    }
    // The rectangle [left, right) x [top, bottom), which must lie inside the surface.
    void Mark(int left, int top, int right, int bottom)
    {
        if (left >= right) return;
        const uint64_t bands = Columns(left, right);
        for (int y = top; y < bottom; ++y) rows_[static_cast<size_t>(y)] |= bands;
        any_ = any_ || top < bottom;
    }
    void Clear();
    bool Any() const { return any_; }

    // Calls f(left, right) for each run of marked bands in row y, in pixels, inside the
    // surface's width.
    template <typename F>
    void ForEachSpan(int y, F&& f) const
    {
        ForEachSpanOf(rows_[static_cast<size_t>(y)], f);
    }
    // The same for a row's bands given as bits.
    template <typename F>
    void ForEachSpanOf(uint64_t bands, F&& f) const
    {
        while (bands != 0) {
            const int first = std::countr_zero(bands);
            const int run = std::countr_one(bands >> first);
            const int left = first << shift_;
            const int right = (first + run) << shift_;
            f(left, right < width_ ? right : width_);
            if (first + run >= 64) break;
            bands &= ~uint64_t{0} << (first + run);
        }
    }

private:
    int width_ = 0;
    int shift_ = 0;  // a band is 1 << shift_ columns
    bool any_ = false;
    std::vector<uint64_t> rows_;
};

}  // namespace cdx
