// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Shared helpers for the object and font tests: pictures written as BMP files, a
// headless screen to load them with, and sheets whose frames each have their own colour
// so a surface shows which frame was drawn where.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "game/SheetDraw.h"
#include "game/step/PlayFaces.h"

class CDXScreen;
class CDXSprite;
class CDXSurface;

namespace objects_test {

// The colour every test sheet keeps at its top-left pixel, and so its colour key.
inline constexpr uint32_t kKeyColour = 0x00FF00FF;
// What the tests clear surfaces to before drawing.
inline constexpr uint32_t kBackground = 0x00000000;

// The colour the recording sheets give frame k (never the key or the background).
constexpr uint32_t FrameColour(int frame) { return 0x00100000u + static_cast<uint32_t>(frame) + 1; }

// Writes a 24-bit uncompressed BMP of width x height whose pixel (x, y) is pixel(x, y).
void WriteBmp(const std::filesystem::path& path, int width, int height,
              const std::function<uint32_t(int x, int y)>& pixel);

// A fresh, empty folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// One headless 800 x 600 screen for the whole test program.
CDXScreen* HeadlessScreen();

// A sheet of frameSize-square frames, `columns` by `rows`, frame k filled with
// FrameColour(k) except the picture's top-left pixel, which holds the key colour.
std::unique_ptr<CDXSprite> LoadRecordingSheet(int frameSize, int columns, int rows);

// Which recording-sheet frame covers pixel (x, y) of the surface; nothing when it
// shows the background, or when (x, y) lies outside the surface.
std::optional<int> FrameAt(const CDXSurface& surface, int x, int y);

// An object's draws onto one surface from one sheet, whichever sheet the game would use.
class OneSheetDraw final : public TPlayDraw {
public:
    OneSheetDraw(CDXSurface* surface, CDXSprite* sheet) : surface_(surface), sheet_(sheet) {}
    void ClearPlayField() override {}
    void Stars(std::span<const TStar>) override {}
    void Sprite(TSheet, int32_t frame, int32_t x, int32_t y) override
    {
        DrawSheetFrame(surface_, sheet_, frame, x, y);
    }
    void Text(TFont, int32_t, int32_t, int32_t, std::string_view, int32_t) override {}
    void Gauge(int32_t) override {}
    void Hud(int32_t, int32_t) override {}
    void Flip() override {}

private:
    CDXSurface* surface_;
    CDXSprite* sheet_;
};

}  // namespace objects_test
