// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "objects/Fixtures.h"

#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "cdx/Platform.h"

namespace objects_test {

namespace {

// Appends the lowest `bytes` bytes of value, low byte first whatever the host's byte order: 54 in
// four bytes becomes 36 00 00 00 in hex.
void PutLE(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixel)
{
    // BMP rows are padded to a multiple of four bytes: 5 pixels take 15 bytes, and (15 + 3) / 4 *
    // 4 gives 16. The sizes in the header count this padding, so the loop below has to write it.
    const int rowBytes = (width * 3 + 3) / 4 * 4;
    const uint32_t imageBytes = static_cast<uint32_t>(rowBytes * height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    PutLE(out, 14 + 40 + imageBytes, 4);  // file size
    PutLE(out, 0, 4);                     // reserved
    PutLE(out, 14 + 40, 4);               // offset of the pixels
    PutLE(out, 40, 4);                    // info header size
    PutLE(out, static_cast<uint32_t>(width), 4);
    PutLE(out, static_cast<uint32_t>(height), 4);  // positive: rows stored bottom-up
    PutLE(out, 1, 2);                              // planes
    PutLE(out, 24, 2);                             // bits per pixel
    PutLE(out, 0, 4);                              // no compression
    PutLE(out, imageBytes, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 2835, 4);
    PutLE(out, 0, 4);
    PutLE(out, 0, 4);
    // The file holds the bottom row first, but pixel() is still asked with y counted from the top.
    for (int y = height - 1; y >= 0; --y) {
        const size_t rowStart = out.size();
        for (int x = 0; x < width; ++x) {
            const uint32_t rgb = pixel(x, y);
            out.push_back(static_cast<uint8_t>(rgb));        // blue
            out.push_back(static_cast<uint8_t>(rgb >> 8));   // green
            out.push_back(static_cast<uint8_t>(rgb >> 16));  // red
        }
        while (out.size() - rowStart < static_cast<size_t>(rowBytes)) out.push_back(0);
    }
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    // A stream that failed to open is in a failed state too, so this check also catches a missing
    // folder.
    if (!file) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir()
{
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and path_ is
    // taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "korvald-objects-XXXXXX");
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
}

TempDir::~TempDir()
{
    // The overload with an error code reports a failed removal there rather than throwing, which a
    // destructor must not do.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

CDXScreen* HeadlessScreen()
{
    // Built on the first call and owned by the static, so callers must not delete it. Headless
    // mode is set before the screen is created. If creation throws, the static stays uninitialised
    // and the next call tries again.
    static std::unique_ptr<CDXScreen> screen = [] {
        cdx::Config().mode = cdx::DisplayMode::Headless;
        auto created = std::make_unique<CDXScreen>();
        if (created->CreateFullScreen(nullptr, 800, 600, 32, 0) != 0) {
            throw std::runtime_error("cannot create the headless screen");
        }
        return created;
    }();
    return screen.get();
}

std::unique_ptr<CDXSprite> LoadRecordingSheet(int frameSize, int columns, int rows)
{
    // The folder and its BMP are removed on return, so the file exists only while the sheet is
    // being loaded.
    TempDir dir;
    const auto file = dir / "sheet.bmp";
    WriteBmp(file, frameSize * columns, frameSize * rows, [&](int x, int y) {
        if (x == 0 && y == 0) return kKeyColour;
        // Whole-number division gives the cell: with 34-pixel frames in 6 columns, pixel (40, 70)
        // is in row 2, column 1, so frame 2 * 6 + 1 = 13.
        return FrameColour(y / frameSize * columns + x / frameSize);
    });
    auto sheet = std::make_unique<CDXSprite>();
    const int result = sheet->LoadSheet(HeadlessScreen(), file.string(), frameSize, frameSize, 0);
    if (result != kSheetLoaded) {
        throw std::runtime_error("recording sheet did not load: " + std::to_string(result));
    }
    // The corner pixel was written as kKeyColour above, so that becomes the transparent colour.
    sheet->SetTransparentFromCorner();
    return sheet;
}

std::optional<int> FrameAt(const CDXSurface& surface, int x, int y)
{
    // Must come before Row(y)[x], which would otherwise be indexed outside the picture.
    if (x < 0 || y < 0 || x >= surface.Width() || y >= surface.Height()) return std::nullopt;
    const uint32_t colour = surface.Row(y)[x];
    if (colour == kBackground) return std::nullopt;
    // Frame colours are consecutive, so the distance from frame 0's colour is the frame number. A
    // colour that belongs to no frame gives a number outside the sheet, not an empty result.
    return static_cast<int>(colour - FrameColour(0));
}

}  // namespace objects_test
