// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/PlayerNote.h"

#include <string>

#include "cdx/CDXSurface.h"
#include "game/Cdxbitmapfont.h"

namespace {

constexpr int kBandHeight = 19;
constexpr int kMargin = 8;
constexpr uint32_t kBandColour = 0x0A1024;
constexpr uint32_t kEdgeColour = 0x4A64B8;

}  // namespace

void DrawPlayerNote(CDXSurface& picture, CDXBitmapFont& font, std::string_view note)
{
    // A long path keeps its end, where the file's own name is.
    std::string text(note);
    const int room = picture.Width() - 2 * kMargin;
    if (font.TextWidth(text) > room) {
        while (text.size() > 1 && font.TextWidth("..." + text) > room) text.erase(0, 1);
        text = "..." + text;
    }
    const int top = picture.Height() - kBandHeight;
    picture.FillBox(0, top, picture.Width(), picture.Height(), kBandColour);
    picture.FillBox(0, top, picture.Width(), top + 1, kEdgeColour);
    font.DrawText(&picture, 0, top + 5, picture.Width(), text);
}
