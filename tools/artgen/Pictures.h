// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Every picture and font of art/, drawn once and written together.
#include <filesystem>
#include <string>
#include <vector>

#include "Fonts.h"
#include "Image.h"

struct PictureSet {
    Image satellite;
    Image gun;
    Image enemy;
    Image explosion;
    Image gauge;
    Image panel;
    Image banner;
    BitmapFont smallFont;
    BitmapFont bigFont;
    std::vector<ImageRgba> icons;  // one for each of kIconSizes, in order
};

// Throws std::runtime_error when a font cannot be read.
PictureSet MakePictures();

// Writes the picture and font files into `dir` (which must exist). Empty string on
// success, else a one-line reason.
std::string WritePictures(const PictureSet& pictures, const std::filesystem::path& dir);

// One PNG that shows every frame enlarged, both fonts and the game's screens put
// together from these pictures, for judging the art by eye.
Image MakeContactSheet(const PictureSet& pictures);
