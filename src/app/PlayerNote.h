// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Draws the player's short notes ("Music off", "Screenshot saved to ...") in the game's
// small font on a dark band along the bottom of the picture.
#include <string_view>

class CDXBitmapFont;
class CDXSurface;

void DrawPlayerNote(CDXSurface& picture, CDXBitmapFont& font, std::string_view note);
