// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/DrawnBands.h"

#include <algorithm>

namespace cdx {

namespace {

// The narrowest bands, at least 8 columns, of which 64 cover the width.
int BandShift(int width)
{
    int shift = 3;
    while ((int64_t{width} + (int64_t{1} << shift) - 1) >> shift > 64) ++shift;
    return shift;
}

}  // namespace

DrawnBands::DrawnBands(int width, int height)
    : width_(std::max(width, 0)),
      shift_(BandShift(width_)),
      rows_(static_cast<size_t>(std::max(height, 0)))
{
}

void DrawnBands::Clear()
{
    if (!any_) return;
    std::fill(rows_.begin(), rows_.end(), uint64_t{0});
    any_ = false;
}

}  // namespace cdx
