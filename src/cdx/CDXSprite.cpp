// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXSprite.h"

#include <algorithm>
#include <new>

#include "cdx/Blit.h"
#include "cdx/BmpReader.h"
#include "cdx/CDXScreen.h"
#include "io/FileReader.h"

namespace {

// The largest picture we accept, plus room for headers and a palette.
constexpr uint64_t kMaxPictureFileBytes = uint64_t{cdx::kMaxBmpPixels} * 4 + (1u << 16);

// Narrower frames are drawn without a table of their rows' spans.
constexpr int kMinSpannedFrameWidth = 8;

// Where frame `frame` lies in the picture; frames are numbered row by row.
cdx::SourceRect FrameRect(const CDXTile& tile, int frame)
{
    const int perRow = tile.FramesPerRow();
    return {(frame % perRow) * tile.FrameWidth(), (frame / perRow) * tile.FrameHeight(),
            tile.FrameWidth(), tile.FrameHeight()};
}

}  // namespace

int CDXTile::Load(const std::string& file, int frameWidth, int frameHeight, int frameCount)
{
    if (file.empty()) {
        loadError_ = "no file name";
        return kSheetNoFileName;
    }
    if (Loaded()) {
        loadError_ = "a picture is already loaded";
        return kSheetAlreadyLoaded;
    }
    auto fail = [&](const std::string& reason) {
        loadError_ = file + ": " + reason;
        return kSheetUnreadable;
    };
    if (frameWidth <= 0 || frameHeight <= 0) return fail("frame size must be positive");
    if (frameCount < 0) return fail("negative frame count");

    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(file, kMaxPictureFileBytes, failure);
    if (!bytes) return fail(failure.reason);
    std::string error;
    std::optional<cdx::BmpImage> image;
    try {
        image = cdx::ReadBmp(*bytes, error);
    } catch (const std::bad_alloc&) {
        return fail("out of memory for the picture");
    }
    if (!image) return fail(error);

    const int perRow = image->width / frameWidth;
    const int rows = image->height / frameHeight;
    if (perRow == 0 || rows == 0) {
        return fail("picture " + std::to_string(image->width) + " x " +
                    std::to_string(image->height) + " is smaller than one " +
                    std::to_string(frameWidth) + " x " + std::to_string(frameHeight) + " frame");
    }
    const int cells = perRow * rows;
    if (frameCount > cells) {
        return fail("asked for " + std::to_string(frameCount) + " frames, the picture holds " +
                    std::to_string(cells));
    }

    try {
        picture_ = std::make_unique<CDXSurface>(image->width, image->height);
    } catch (const std::bad_alloc&) {
        return fail("out of memory for the picture");
    }
    std::copy(image->pixels.begin(), image->pixels.end(), picture_->Pixels().begin());
    frameWidth_ = frameWidth;
    frameHeight_ = frameHeight;
    framesPerRow_ = perRow;
    frameCount_ = frameCount == 0 ? cells : frameCount;
    hasKey_ = false;
    key_ = 0;
    loadError_.clear();
    return kSheetLoaded;
}

void CDXTile::SetTransparentFromCorner()
{
    if (!Loaded()) return;
    key_ = picture_->Row(0)[0];
    hasKey_ = true;
    // Most of a sprite is key; each draw then skips the margins of every row. Frames
    // this narrow have no margins worth skipping, and their table could outgrow the
    // picture.
    keyedSpans_.clear();
    inkRows_.clear();
    if (frameWidth_ < kMinSpannedFrameWidth) return;
    for (int frame = 0; frame < frameCount_; ++frame) {
        const auto spans = cdx::FindKeyedSpans(*picture_, FrameRect(*this, frame), key_);
        keyedSpans_.insert(keyedSpans_.end(), spans.begin(), spans.end());
        const auto hasInk = [](const cdx::KeyedSpan& span) { return span.begin < span.end; };
        const auto first = std::find_if(spans.begin(), spans.end(), hasInk);
        const auto last = std::find_if(spans.rbegin(), spans.rend(), hasInk).base();
        inkRows_.emplace_back(static_cast<int>(first - spans.begin()),
                              static_cast<int>(std::max(first, last) - spans.begin()));
    }
}

std::span<const cdx::KeyedSpan> CDXTile::KeyedSpans(int frame) const
{
    const size_t rows = static_cast<size_t>(frameHeight_);
    const size_t first = static_cast<size_t>(frame) * rows;
    if (frame < 0 || frame >= frameCount_ || first + rows > keyedSpans_.size()) return {};
    return std::span<const cdx::KeyedSpan>(keyedSpans_).subspan(first, rows);
}

std::pair<int, int> CDXTile::InkRows(int frame) const
{
    if (frame < 0 || static_cast<size_t>(frame) >= inkRows_.size()) return {0, frameHeight_};
    return inkRows_[static_cast<size_t>(frame)];
}

int CDXSprite::LoadSheet(CDXScreen* screen, const std::string& file, int frameWidth,
                         int frameHeight, int frameCount)
{
    // The tile checks the name and a second load itself; the display comes between.
    if (!file.empty() && !tile_.Loaded() && (screen == nullptr || !screen->Created())) {
        return kSheetNoDisplay;
    }
    return tile_.Load(file, frameWidth, frameHeight, frameCount);
}

int CDXSprite::DrawFrame(CDXSurface* target, int scrollX, int scrollY, BltType type) const
{
    if (target == nullptr || FrameIndex < 0 || FrameIndex >= tile_.FrameCount()) return -1;
    const cdx::SourceRect frame = FrameRect(tile_, FrameIndex);
    const int64_t x = int64_t{PosX} - scrollX;
    const int64_t y = int64_t{PosY} - scrollY;
    if (type == BltTransparent && tile_.HasColourKey()) {
        // Rows that are all key draw nothing: the draw starts at the first row with ink
        // and stops after the last (a smoke puff is half empty rows).
        std::span<const cdx::KeyedSpan> spans = tile_.KeyedSpans(FrameIndex);
        cdx::SourceRect inked = frame;
        int64_t top = y;
        if (!spans.empty()) {
            const auto [first, end] = tile_.InkRows(FrameIndex);
            inked.y += first;
            inked.height = end - first;
            top += first;
            spans = spans.subspan(static_cast<size_t>(first), static_cast<size_t>(end - first));
        }
        cdx::BlitKeyed(*tile_.Picture(), inked, spans, *target, x, top, tile_.ColourKey());
    } else {
        cdx::BlitOpaque(*tile_.Picture(), frame, *target, x, y);
    }
    return 0;
}
