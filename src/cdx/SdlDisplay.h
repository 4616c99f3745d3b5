#pragma once
// The one SDL window with its renderer and streaming texture, and a copy of the picture
// it shows last (for screenshots and the fade). Shared by the screen, the message step
// and the error box.
#include <string>

#include "cdx/Platform.h"

class CDXSurface;
struct SDL_Window;

namespace cdx {

// Opens the window (Fullscreen: the desktop's resolution; Window: the largest whole
// multiple of width x height that fits the usable desktop). "" or the reason it failed.
std::string OpenWindow(DisplayMode mode, int width, int height);
bool WindowOpen();
void CloseWindow();

// Uploads the picture, letterboxed on black, and presents it (waits for the retrace).
void PresentPicture(const CDXSurface& picture);
// The picture presented last, or null before the first.
const CDXSurface* ShownPicture();

void ToggleFullscreen();
void LeaveFullscreen();
// Picks whole-number scaling when the output holds the picture, smooth scaling otherwise.
void UpdateScaling();
// The renderer lost its textures; make ours anew.
void RecreateTexture();

SDL_Window* ActiveWindow();

// Shows `text` in an error box (over the window when `overWindow`), once the display has
// been brought up; nothing otherwise.
void ShowErrorBox(const char* text, bool overWindow);

}  // namespace cdx
