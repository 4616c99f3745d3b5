// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The picture on the page's canvas. The page scales and letterboxes it.
#include <memory>

#include "cdx/CDXSurface.h"
#include "cdx/Display.h"
#include "cdx/web/WebBridge.h"

namespace cdx {

namespace {

struct CanvasState {
    bool open = false;
    bool playerStarted = false;
    std::unique_ptr<CDXSurface> shown;
};

CanvasState& State()
{
    static CanvasState state;
    return state;
}

}  // namespace

std::string OpenWindow(DisplayMode /*mode*/, int width, int height)
{
    State().open = true;
    State().shown = std::make_unique<CDXSurface>(width, height);
    return {};
}

bool WindowOpen() { return State().open; }

void CloseWindow()
{
    State().open = false;
    State().shown.reset();
}

void PresentPicture(const CDXSurface& picture, const DrawnBands* /*changed*/)
{
    CanvasState& s = State();
    if (!s.open) return;
    // The game loads while the page asks for the player's first gesture; its first
    // picture (the banner) waits for it, so the banner and sound start together.
    if (!s.playerStarted) {
        korvald_web_wait_for_player();
        s.playerStarted = true;
    }
    const auto from = picture.Pixels();
    auto to = s.shown->Pixels();
    if (from.size() == to.size()) std::copy(from.begin(), from.end(), to.begin());
    korvald_web_present(from.data(), picture.Width(), picture.Height());
}

// The canvas takes the whole picture each frame.
bool PresentsOnlyWhatChanged() { return false; }

const CDXSurface* ShownPicture() { return State().open ? State().shown.get() : nullptr; }

void LeaveFullscreen() {}
// The page lays the canvas out itself; the desktop's window choices are not kept here.
std::optional<DisplayChoices> CurrentDisplayChoices() { return std::nullopt; }

bool PlayerSwitchedMode() { return false; }

void ShowErrorBox(const char* text, bool /*overWindow*/) { korvald_web_show_error(text); }

}  // namespace cdx
