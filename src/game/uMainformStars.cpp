// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The starfield: 500 points in a simple 3-D space streaming out of the play area's
// centre, projected with integer arithmetic.
#include "game/step/Random.h"
#include "uMainform.h"

void TForm1::SeedStars()
{
    for (TStar& star : Play.Stars) {
        star.X = Random() % 601 - 300;
        star.Y = Random() % 601 - 300;
        star.Z = Random() % 500 + 50;
        star.Brightness = Random() % 56 + 200;
    }
}

void TForm1::DrawStarfield()
{
    BackSurface->LockPixels();
    for (TStar& star : Play.Stars) {
        const int32_t screenX = (star.X * 256) / star.Z + 325;
        const int32_t screenY = (star.Y * 256) / star.Z + 300;
        // Column 649 stays dark; the panel covers 650 on.
        if (screenX < 649) {
            const uint32_t b = static_cast<uint32_t>(star.Brightness) & 0xFF;
            BackSurface->PlotPixel(screenX, screenY, b + b * 256 + b * 65536);
        }
        star.Z -= Play.StarSpeed;
        if (star.Z <= 0) {
            // Replacements start far away and may be dim.
            star.X = Random() % 601 - 300;
            star.Y = Random() % 601 - 300;
            star.Z = Random() % 500 + 500;
            star.Brightness = Random() % 156 + 100;
        }
    }
    BackSurface->UnlockPixels();
}
