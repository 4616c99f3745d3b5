// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Draws the game's picture into a window's own pixels, scaled and centred with black
// around it: the same pixels SDL's software renderer makes of it (its letterbox, its
// nearest and its bilinear filter), for a fraction of its time.
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "cdx/DrawnBands.h"

namespace cdx {

struct ScreenRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;
    bool operator==(const ScreenRect&) const = default;
};

// Where a picture lands on an output of outWidth x outHeight pixels: centred at its own
// aspect, in whole-number steps (at least one) or as large as fits. The arithmetic is
// SDL's for a renderer with a logical size, single-precision floats included, so the
// rectangle matches the one it would draw to the pixel.
ScreenRect PictureRect(int outWidth, int outHeight, int pictureWidth, int pictureHeight,
                       bool wholeSteps);

enum class ScaleFilter { Nearest, Linear };

// 32-bit pixels; pitches in pixels.
struct PixelsIn {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

struct PixelsOut {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    int pitch = 0;
};

class PictureScaler {
public:
    // Black outside rect, the picture scaled into it. rect must lie inside the output.
    // The black is drawn only when the output or rect differs from the last draw's: the
    // output's pixels outside rect are taken to be as that draw left them. With `changed`
    // (where the picture may differ from the one drawn last into the same output, at the
    // same scale), only what those bands reach is drawn again: unscaled, only the pixels
    // that differ are copied. Returns the parts of the output that changed (the whole
    // output when everything was drawn).
    std::span<const ScreenRect> Draw(PixelsIn picture, PixelsOut out, ScreenRect rect,
                                     ScaleFilter filter, const DrawnBands* changed = nullptr);
    // The output's pixels may have changed (a window made its pixels anew): the next draw
    // paints the black again.
    void ForgetOutput();

private:
    // One output column or row: the source pixel and the weight (0..128) of the next one.
    struct Tap {
        int index = 0;
        int weight = 0;
    };
    static std::vector<Tap> LinearTaps(int sourceSize, int outSize);
    static std::vector<int> NearestTaps(int sourceSize, int outSize);

    // The row tables of one scaled draw.
    struct Scaled {
        ScaleFilter filter;
        std::vector<int> nearestRows;
        std::vector<Tap> linearRows;
    };
    // Output pixels [left, right) x [top, bottom), inside the picture's rectangle.
    struct Part {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    // The outputs whose sources (ascending) lie in [first, end).
    static std::pair<int, int> OutputRange(std::span<const int> sources, int first, int end);

    void CopyChanged(PixelsIn picture, PixelsOut out, ScreenRect rect, const DrawnBands& changed);
    void ScaleChanged(PixelsIn picture, PixelsOut out, ScreenRect rect, const Scaled& scaled,
                      const DrawnBands& changed);
    // Adds a strip of changed output to changedRects_.
    void ReportStrip(ScreenRect strip);
    void ScalePart(PixelsIn picture, PixelsOut out, ScreenRect rect, const Scaled& scaled,
                   Part part);
    void DrawNearest(PixelsIn picture, PixelsOut out, ScreenRect rect, std::span<const int> rows,
                     Part part);
    void DrawLinear(PixelsIn picture, PixelsOut out, ScreenRect rect, std::span<const Tap> rows,
                    Part part);

    struct ClearedOutput {
        const uint32_t* pixels = nullptr;
        int width = 0;
        int height = 0;
        int pitch = 0;
        ScreenRect rect;
        bool operator==(const ClearedOutput&) const = default;
    };
    ClearedOutput cleared_;

    // The tables of taps, kept while the sizes and the filter stay.
    struct TableSizes {
        int sourceWidth = -1;
        int sourceHeight = -1;
        int outWidth = -1;
        int outHeight = -1;
        ScaleFilter filter = ScaleFilter::Nearest;
        bool operator==(const TableSizes&) const = default;
    };
    void BuildTables(const TableSizes& sizes);
    TableSizes tableSizes_;
    Scaled scaled_{ScaleFilter::Nearest, {}, {}};
    std::vector<int> nearestColumns_;
    std::vector<Tap> linearColumns_;
    std::vector<int> columnSources_;
    std::vector<int16_t> columnWeights_;  // (128 - w, w) four times per column
    std::vector<uint16_t> blendedRow_;    // one source row blended vertically, per channel
    std::vector<int> rowSources_;         // each output row's (first) source row
    std::vector<ScreenRect> changedRects_;
};

}  // namespace cdx
