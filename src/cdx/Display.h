// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The display the screen shows its pictures on: a window on the desktop, the page's
// canvas in a browser. Each backend (cdx/sdl/, cdx/web/) brings its own; the kit, the
// error box and the runner see only this.
#include <optional>
#include <string>

#include "cdx/Platform.h"

class CDXSurface;

namespace cdx {

class DrawnBands;

// Opens the display for pictures of width x height (Fullscreen: the desktop's
// resolution; Window: the size the player chose last time when it fits, else the
// largest whole multiple of the picture that fits the usable desktop). "" or the reason
// it failed.
std::string OpenWindow(DisplayMode mode, int width, int height);
bool WindowOpen();
void CloseWindow();

// Shows the picture, letterboxed on black (waits for the retrace where there is one).
// `changed`, when given, holds where the picture may differ from the one presented
// before it; a display may then show only that.
void PresentPicture(const CDXSurface& picture, const DrawnBands* changed = nullptr);
// Whether PresentPicture reads `changed` (the desktop's window drawn on the CPU): the
// screen counts where it draws only for a display that reads it.
bool PresentsOnlyWhatChanged();
// The picture presented last, or null before the first.
const CDXSurface* ShownPicture();

// Back to a window, so an error box can be seen.
void LeaveFullscreen();
// Full screen or not, the window's size and the scaling, as the player left the window
// opened last (kept after it closes); nullopt when none opened or the display keeps no
// such choices.
std::optional<DisplayChoices> CurrentDisplayChoices();
// Whether the player switched between full screen and window (the full-screen keys) in
// the window opened last, even if back again: then the mode it closed in is the one kept.
bool PlayerSwitchedMode();

// Shows `text` in an error box (over the window when `overWindow`), once the display has
// been brought up; nothing otherwise.
void ShowErrorBox(const char* text, bool overWindow);

}  // namespace cdx
