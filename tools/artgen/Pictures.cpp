// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Pictures.h"

#include "Art.h"
#include "Bmp.h"
#include "FileOut.h"
#include "Png.h"

// Draws the full set of pictures in memory and writes it to disk as a separate step. The small
// font has to be made before the panel, which uses it for its lettering. WritePictures then saves
// bitmaps, font metrics and icons in that order and hands the first error text back to its caller.
PictureSet MakePictures()
{
    PictureSet set;
    set.smallFont = MakeSmallFont();
    set.bigFont = MakeBigFont();
    set.satellite = MakeSatelliteSheet();
    set.gun = MakeGunSheet();
    set.enemy = MakeEnemySheet();
    set.explosion = MakeExplosionSheet();
    set.gauge = MakeGaugeSheet();
    set.panel = MakeRightPanel(set.smallFont);
    set.banner = MakeBanner();
    for (const int size : kIconSizes) set.icons.push_back(MakeIcon(size));
    return set;
}

// Stops at the first failure, and files written before it stay in place, so a failed run can leave
// a mix of new and old files.
std::string WritePictures(const PictureSet& pictures, const std::filesystem::path& dir)
{
    // Refers to the images in pictures without copying them, so the table must not outlive that
    // argument.
    struct Bitmap {
        const char* name;
        const Image& image;
    };
    const Bitmap bitmaps[] = {
        {"korvald.bmp", pictures.satellite},
        {"korvald_gun.bmp", pictures.gun},
        {"korvald_enemy.bmp", pictures.enemy},
        {"korvald_explo.bmp", pictures.explosion},
        {"korvald_energy.bmp", pictures.gauge},
        {"korvald_rightside.bmp", pictures.panel},
        {"QXBanner.bmp", pictures.banner},
        {"smallfont.bmp", pictures.smallFont.sheet},
        {"korvald_Font2.bmp", pictures.bigFont.sheet},
    };
    for (const Bitmap& bitmap : bitmaps)
        if (std::string error = WriteFileAtomically(dir / bitmap.name, EncodeBmp(bitmap.image));
            !error.empty())
            return error;
    if (std::string error =
            WriteFileAtomically(dir / "smallfont.fntinfo", pictures.smallFont.EncodeMetrics());
        !error.empty())
        return error;
    if (std::string error =
            WriteFileAtomically(dir / "korvald_Font2.fntinfo", pictures.bigFont.EncodeMetrics());
        !error.empty())
        return error;
    for (const ImageRgba& icon : pictures.icons) {
        // The width alone tells the icons apart, 32 giving korvald_icon_32.png, so two icons of
        // equal width would share one file.
        const std::string name = "korvald_icon_" + std::to_string(icon.width) + ".png";
        if (std::string error = WritePng(dir / name, icon); !error.empty()) return error;
    }
    return "";
}
