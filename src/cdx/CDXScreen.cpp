// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXScreen.h"

#include <algorithm>
#include <vector>

#include "cdx/Display.h"
#include "cdx/Platform.h"

namespace {

constexpr int kMaxScreenSide = 16384;
// The fade draws a step at most this often when the display does not wait for the
// retrace, so it does not spin.
constexpr int64_t kMinFadeStepMicros = 10000;

// Scales every channel by level/256 (level 0..256).
void Darken(const std::vector<uint32_t>& from, CDXSurface& to, uint32_t level)
{
    auto out = to.Pixels();
    const size_t count = std::min(from.size(), out.size());
    for (size_t i = 0; i < count; ++i) {
        const uint32_t p = from[i];
        out[i] = (((p & 0xFF00FFu) * level >> 8) & 0xFF00FFu) |
                 (((p & 0x00FF00u) * level >> 8) & 0x00FF00u);
    }
}

}  // namespace

CDXScreen::CDXScreen() = default;

CDXScreen::~CDXScreen()
{
    if (ownsWindow_) cdx::CloseWindow();
}

int CDXScreen::CreateFullScreen(void* /*window*/, int width, int height, int bitsPerPixel,
                                int /*standardVga*/)
{
    if (back_) return 0;
    if (width <= 0 || height <= 0 || width > kMaxScreenSide || height > kMaxScreenSide ||
        bitsPerPixel != 32) {
        return -1;
    }
    if (!cdx::Headless()) {
        openError_ = cdx::OpenWindow(cdx::Config().mode, width, height);
        if (!openError_.empty()) return -2;
        ownsWindow_ = true;
    }
    back_ = std::make_unique<CDXSurface>(width, height);
    return 0;
}

int CDXScreen::Flip(int /*waitVsync*/, int /*stretch*/, int /*showFps*/)
{
    if (!back_) return -1;
    if (!ownsWindow_) return 0;
    cdx::PresentPicture(*back_, back_->Drawn());
    // What the next frame draws is counted from here, for a window that shows only that.
    if (cdx::PresentsOnlyWhatChanged()) back_->ClearDrawn();
    return 0;
}

void CDXScreen::FadeToBlack(int ms)
{
    if (!back_) return;
    if (!ownsWindow_ || cdx::Headless()) {
        back_->FillSurface(0);
        return;
    }
    const CDXSurface* shown = cdx::ShownPicture();
    const CDXSurface& start = shown != nullptr ? *shown : *back_;
    const std::vector<uint32_t> picture(start.Pixels().begin(), start.Pixels().end());

    const int64_t duration = std::max(ms / 2, 0) * int64_t{1000};
    const int64_t begin = cdx::NowMicros();
    for (int64_t now = begin; now - begin < duration; now = cdx::NowMicros()) {
        const int64_t elapsed = now - begin;
        Darken(picture, *back_, static_cast<uint32_t>(256 - elapsed * 256 / duration));
        Flip(1, 1, 0);
        const int64_t stepTook = cdx::NowMicros() - now;
        if (stepTook < kMinFadeStepMicros) {
            cdx::SleepMs(static_cast<int>((kMinFadeStepMicros - stepTook + 999) / 1000));
        }
    }
    back_->FillSurface(0);
    Flip(1, 1, 0);
}

void CDXScreen::RestoreDesktop()
{
    if (ownsWindow_) cdx::LeaveFullscreen();
}
