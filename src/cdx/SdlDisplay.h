#pragma once
// The one SDL window with its renderer and streaming texture, and a copy of the picture
// it shows last (for screenshots and the fade). Shared by the screen, the message step
// and the error box.
#include <optional>
#include <string>

#include "cdx/Platform.h"

class CDXSurface;
struct SDL_Window;

namespace cdx {

// Opens the window (Fullscreen: the desktop's resolution; Window: the size the player
// chose last time when it fits, else the largest whole multiple of width x height that
// fits the usable desktop). The window can be resized down to three quarters of the
// picture, where the small print still reads. "" or the reason it failed.
std::string OpenWindow(DisplayMode mode, int width, int height);
bool WindowOpen();
void CloseWindow();

// Uploads the picture, letterboxed on black, and presents it (waits for the retrace).
void PresentPicture(const CDXSurface& picture);
// The picture presented last, or null before the first.
const CDXSurface* ShownPicture();

void ToggleFullscreen();
void LeaveFullscreen();
// Scales by the player's choice; the automatic choice takes whole-number steps when the
// output holds the picture, smooth scaling otherwise.
void UpdateScaling();
// Auto, sharp, smooth, auto, ...; returns the note to show.
std::string CycleScaling();
// The window changed size (the player, the window manager, or a change of mode).
void WindowResized();
// Full screen or not, the window's size and the scaling, as the player left the window
// opened last (kept after it closes); nullopt when none opened.
std::optional<DisplayChoices> CurrentDisplayChoices();
// The smallest window, for a picture of width x height.
void MinimumWindowSize(int width, int height, int& outWidth, int& outHeight);
// The renderer lost its textures; make ours anew.
void RecreateTexture();

SDL_Window* ActiveWindow();

// Shows `text` in an error box (over the window when `overWindow`), once the display has
// been brought up; nothing otherwise.
void ShowErrorBox(const char* text, bool overWindow);

}  // namespace cdx
