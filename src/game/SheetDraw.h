// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// One frame of a sprite sheet drawn at a place: what every sprite of the game does.
#include <cstdint>

#include "cdx/CDXSprite.h"

// Draws frame `frame` of `sheet` with its top-left corner at (x, y), with no scrolling;
// nothing when there is no surface or no sheet.
inline void DrawSheetFrame(CDXSurface* surface, CDXSprite* sheet, int32_t frame, int32_t x,
                           int32_t y, BltType type = BltTransparent)
{
    if (surface == nullptr || sheet == nullptr) return;
    sheet->FrameIndex = frame;
    sheet->PosX = x;
    sheet->PosY = y;
    sheet->DrawFrame(surface, 0, 0, type);
}
