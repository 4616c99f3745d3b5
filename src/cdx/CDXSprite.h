// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Sprite sheets: a picture cut into equal frames numbered row by row from the top left,
// drawn opaque or with a colour key.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "cdx/Blit.h"
#include "cdx/CDXSurface.h"

class CDXScreen;

enum BltType : int { BltOpaque = 0, BltTransparent = 100 };

// LoadSheet results.
inline constexpr int kSheetLoaded = 1;
inline constexpr int kSheetNoFileName = -1;
inline constexpr int kSheetAlreadyLoaded = -2;
inline constexpr int kSheetUnreadable = -3;
inline constexpr int kSheetNoDisplay = -4;

// The picture behind a sprite and its frame layout.
class CDXTile {
public:
    // 1 on success, a negative code above on failure. frameCount 0 = every whole cell.
    int Load(const std::string& file, int frameWidth, int frameHeight, int frameCount);
    bool Loaded() const { return picture_ != nullptr; }
    // Why the last Load failed, in a few words; empty after a success.
    const std::string& LoadError() const { return loadError_; }

    // The colour of pixel (0, 0) becomes the key skipped by BltTransparent.
    void SetTransparentFromCorner();
    bool HasColourKey() const { return hasKey_; }
    uint32_t ColourKey() const { return key_; }

    const CDXSurface* Picture() const { return picture_.get(); }
    int FrameWidth() const { return frameWidth_; }
    int FrameHeight() const { return frameHeight_; }
    int FrameCount() const { return frameCount_; }
    int FramesPerRow() const { return framesPerRow_; }
    // Where each row of frame `frame` holds anything but the colour key (empty without
    // a key or for a frame outside the sheet).
    std::span<const cdx::KeyedSpan> KeyedSpans(int frame) const;
    // The rows [first, end) of frame `frame` outside which it holds only the key, where
    // the frame has spans (first == end when it is all key); the whole frame otherwise.
    std::pair<int, int> InkRows(int frame) const;

private:
    std::unique_ptr<CDXSurface> picture_;
    int frameWidth_ = 0;
    int frameHeight_ = 0;
    int frameCount_ = 0;
    int framesPerRow_ = 0;
    bool hasKey_ = false;
    uint32_t key_ = 0;
    std::string loadError_;
    // One span per row of every frame, frame by frame, found when the key is set.
    std::vector<cdx::KeyedSpan> keyedSpans_;
    // Each frame's rows with anything but the key, found with the spans.
    std::vector<std::pair<int, int>> inkRows_;
};

class CDXSprite {
public:
    // 1 on success; kSheetNoFileName, kSheetAlreadyLoaded, kSheetUnreadable, or
    // kSheetNoDisplay when the screen is missing or was never created.
    int LoadSheet(CDXScreen* screen, const std::string& file, int frameWidth, int frameHeight,
                  int frameCount = 0);
    void SetTransparentFromCorner() { tile_.SetTransparentFromCorner(); }

    // Draws frame FrameIndex with its top-left corner at (PosX - scrollX, PosY - scrollY),
    // clipped to the target's clip rectangle. A frame index outside the sheet draws
    // nothing and returns -1; otherwise 0.
    int DrawFrame(CDXSurface* target, int scrollX, int scrollY, BltType type) const;

    CDXTile& Tile() { return tile_; }
    const CDXTile& Tile() const { return tile_; }

    int FrameIndex = 0;
    int PosX = 0;
    int PosY = 0;

private:
    CDXTile tile_;
};
