// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "ArtFixtures.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "cdx/Platform.h"

namespace art_test {

// Lets tests measure generated sprite sheets: a sheet is loaded from the build folder on one
// shared headless screen, one frame is cut out as plain colour values, and the pixels that differ
// from a key colour are reduced to bounds, centre and brightness. A separate helper runs a command
// and returns its exit code.
std::filesystem::path GeneratedArt(const std::string& name)
{
    return std::filesystem::path(KORVALD_BUILD_DIR) / "art" / name;
}

std::filesystem::path ArtgenBinary()
{
    return std::filesystem::path(KORVALD_BUILD_DIR) / "tools" / "artgen" / "artgen";
}

CDXScreen* HeadlessScreen()
{
    // Built on the first call; if the set-up throws, the static stays uninitialised and the next
    // call tries again.
    static std::unique_ptr<CDXScreen> screen = [] {
        cdx::Config().mode = cdx::DisplayMode::Headless;
        auto created = std::make_unique<CDXScreen>();
        if (created->CreateFullScreen(nullptr, 800, 600, 32, 0) != 0)
            throw std::runtime_error("cannot create the headless screen");
        return created;
    }();
    return screen.get();
}

std::unique_ptr<CDXSprite> LoadSheet(const std::string& name, int frameWidth, int frameHeight)
{
    auto sheet = std::make_unique<CDXSprite>();
    const int result =
        sheet->LoadSheet(HeadlessScreen(), GeneratedArt(name).string(), frameWidth, frameHeight);
    if (result != kSheetLoaded) {
        // Marks the test as failed but lets it run on, so callers must check for null.
        ADD_FAILURE() << name << " did not load: " << sheet->Tile().LoadError();
        return nullptr;
    }
    return sheet;
}

FramePixels Frame(const CDXSprite& sheet, int index)
{
    const CDXTile& tile = sheet.Tile();
    FramePixels frame;
    frame.width = tile.FrameWidth();
    frame.height = tile.FrameHeight();
    // Frames are numbered row by row: with 4 per row at 32x32, index 5 starts at x 32, y 32.
    const int x0 = (index % tile.FramesPerRow()) * frame.width;
    const int y0 = (index / tile.FramesPerRow()) * frame.height;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            frame.pixels.push_back(tile.Picture()->Row(y0 + y)[x0 + x] & 0xFFFFFF);
    return frame;
}

Ink InkOf(const FramePixels& frame, uint32_t key)
{
    Ink ink;
    // Starts past the far edge so the first ink pixel lowers it; without ink it stays at the
    // width.
    ink.left = frame.width;
    ink.top = frame.height;
    double sumX = 0, sumY = 0, sumBright = 0;
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x) {
            const uint32_t p = frame.At(x, y);
            if (p == key) continue;
            ++ink.count;
            // Measured at pixel centres: a lone pixel at x 3 gives 3.5.
            sumX += x + 0.5;
            sumY += y + 0.5;
            sumBright += (((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3.0;
            ink.left = std::min(ink.left, x);
            ink.right = std::max(ink.right, x);
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
        }
    if (ink.count > 0) {
        ink.centreX = sumX / ink.count;
        ink.centreY = sumY / ink.count;
        ink.brightness = sumBright / ink.count;
    }
    return ink;
}

int RunCommand(const std::string& commandLine, const std::filesystem::path& errorFile)
{
    const std::string full = commandLine + " >/dev/null 2>'" + errorFile.string() + "'";
    const int status = std::system(full.c_str());
    // A shell that did not exit normally, such as one ended by a signal, gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace art_test
