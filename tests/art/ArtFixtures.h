// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Shared helpers for the picture and font tests: the generated files of the build's
// art/ folder, loaded through the game's own loaders.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "support/Files.h"

class CDXScreen;
class CDXSprite;

namespace art_test {

inline constexpr uint32_t kKey = 0x00FF00FF;

std::filesystem::path GeneratedArt(const std::string& name);
std::filesystem::path ArtgenBinary();

// One headless 800 x 600 screen for the whole test program.
CDXScreen* HeadlessScreen();

// A sheet loaded with the game's LoadSheet; fails the test and returns null when it
// does not load.
std::unique_ptr<CDXSprite> LoadSheet(const std::string& name, int frameWidth, int frameHeight);

// The pixels of one frame, rows top first.
struct FramePixels {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
FramePixels Frame(const CDXSprite& sheet, int index);

// Facts about the non-key pixels of a frame.
struct Ink {
    int count = 0;
    double centreX = 0;  // mean position of the visible pixels
    double centreY = 0;
    double brightness = 0;                           // mean of (r + g + b) / 3, 0..255
    int left = 0, top = 0, right = -1, bottom = -1;  // bounding box, inclusive
};
Ink InkOf(const FramePixels& frame, uint32_t key);

// Runs a command line, returns its exit status; stderr goes to `errorFile`.
int RunCommand(const std::string& commandLine, const std::filesystem::path& errorFile);

}  // namespace art_test
