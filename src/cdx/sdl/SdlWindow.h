// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The SDL window's own controls beyond the display every backend shows (cdx/Display.h):
// full screen, scaling, resizing and the renderer's textures, driven by the message step.
#include <string>

#include "cdx/Display.h"

struct SDL_Window;

namespace cdx {

void ToggleFullscreen();
// Scales by the player's choice; the automatic choice takes whole-number steps when the
// output holds the picture, smooth scaling otherwise.
void UpdateScaling();
// Auto, sharp, smooth, auto, ...; returns the note to show.
std::string CycleScaling();
// The window changed size (the player, the window manager, or a change of mode).
void WindowResized();
// The smallest window, for a picture of width x height: three quarters of it, where the
// small print still reads.
void MinimumWindowSize(int width, int height, int& outWidth, int& outHeight);
// The window's pixels may be made anew: where they hold the shown picture, it is copied
// out of them first.
void KeepShownPicture();
// The renderer lost its textures; make ours anew.
void RecreateTexture();

SDL_Window* ActiveWindow();

}  // namespace cdx
