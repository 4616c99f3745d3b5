// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The display: an 800 x 600 back buffer shown full screen, in a window, or nowhere.
#include <memory>
#include <string>

#include "cdx/CDXSurface.h"

class CDXScreen {
public:
    CDXScreen();
    ~CDXScreen();
    CDXScreen(const CDXScreen&) = delete;
    CDXScreen& operator=(const CDXScreen&) = delete;

    // 0 on success, negative on failure. Opens the window backend or the headless one,
    // as the platform configuration says.
    int CreateFullScreen(void* window, int width, int height, int bitsPerPixel, int standardVga);
    bool Created() const { return back_ != nullptr; }
    // Why the window could not open ("no display found ..."), after a failed
    // CreateFullScreen; empty when the request itself was refused.
    const std::string& OpenError() const { return openError_; }

    CDXSurface* BackBuffer() { return back_.get(); }

    // Shows the back buffer (kept as it is; the next frame draws over it).
    int Flip(int waitVsync, int stretch, int showFps);
    // Darkens the shown picture to black in steps, reaching black after about half of
    // `ms`, and leaves the back buffer black. Costs no wall time when headless.
    void FadeToBlack(int ms);
    // Hands the screen back to the desktop (leaves full screen) so an error box shows.
    void RestoreDesktop();

private:
    std::unique_ptr<CDXSurface> back_;
    bool ownsWindow_ = false;
    std::string openError_;
};
