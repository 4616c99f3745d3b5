// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Pictures that must not change by accident: the hashes of chosen frames of one fixed
// headless game, and keyed sprite draws checked pixel by pixel against the plain rule
// (every pixel of the frame but the key, clipped).
//
// When a change is meant to alter the picture (new art, a new way of drawing), run the
// game below, look at the frames, and pin the new hashes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "cdx/CDXSprite.h"
#include "support/GameRun.h"

namespace {

// --- One fixed game ------------------------------------------------------------------

// Starts a game, lets the first enemies through (the satellite is damaged, so the repair
// bonus shows), then fires steadily with a reversal after every eighth shot, and stops
// firing so the satellite breaks up and the game ends.
std::string FixedGameScript()
{
    std::string script = "seed 3\n5 space down\n6 space up\n";
    int frame = 400;
    for (int shot = 0; frame < 2620; ++shot) {
        const int held = shot % 9 == 8 ? 33 : 1;
        script +=
            std::to_string(frame) + " space down\n" + std::to_string(frame + held) + " space up\n";
        frame += held + 7;
    }
    return script;
}

constexpr long kLastFrame = 3460;

struct PinnedFrame {
    long frame;
    const char* shows;
    long gameState;
    const char* hash;
};

// The state each frame is pinned for is checked first, so a change to the game's rules
// says so instead of showing up as a changed picture.
const PinnedFrame kPinnedFrames[] = {
    {3, "the title screen", 3, "0b8742ff71671829"},
    {7, "the first play frame", 10, "bf9116eaf8f33f77"},
    {2544, "shots with trails, an explosion, a red gauge", 10, "33c16b7b704d1672"},
    {2570, "the repair bonus banner", 10, "85aefb43caa6dacc"},
    {3124, "the satellite breaking up", 10, "b850b7659186ead3"},
    {3258, "GAME OVER spread wide", 20, "80e672d2f441f1ee"},
    {3450, "the title again", 3, "81b7b2753fb7224b"},
};

constexpr const char* kIfMeant =
    "; if the art or the drawing was changed on purpose, look at the frames (--shot) and pin "
    "the new hashes";

// Every frame of the game at once: a hash of all the frame hashes in order.
constexpr const char* kAllFramesDigest = "446933c7b77f5ae8";

std::string Digest(const GameResult& run)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const Json& frame : run.frames) {
        for (const char c : frame["Hash"].String() + "\n") {
            hash ^= static_cast<unsigned char>(c);
            hash *= 0x100000001b3ull;
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

class FixedGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new GameDir();
        run_ = new GameResult(
            RunGame(*dir_, FixedGameScript(), {"--frames", std::to_string(kLastFrame)}));
    }
    static void TearDownTestSuite()
    {
        delete run_;
        delete dir_;
        run_ = nullptr;
        dir_ = nullptr;
    }

    static GameDir* dir_;
    static GameResult* run_;
};

GameDir* FixedGame::dir_ = nullptr;
GameResult* FixedGame::run_ = nullptr;

TEST_F(FixedGame, RunsToTheEnd)
{
    ASSERT_EQ(run_->exitCode, 0) << run_->output;
    ASSERT_EQ(run_->frames.size(), static_cast<size_t>(kLastFrame + 1));
}

TEST_F(FixedGame, PinnedFramesShowWhatTheyArePinnedFor)
{
    ASSERT_EQ(run_->frames.size(), static_cast<size_t>(kLastFrame + 1));
    for (const PinnedFrame& pin : kPinnedFrames) {
        EXPECT_EQ(run_->Frame(pin.frame)["GameState"].Int(), pin.gameState)
            << "frame " << pin.frame << " was pinned for " << pin.shows;
    }
    const Json& busy = run_->Frame(2544);
    int puffs = 0;
    for (const Json& shot : busy["Shots"].Items()) puffs += static_cast<int>(shot["Trail"].Int());
    EXPECT_GE(puffs, 50);
    EXPECT_FALSE(busy["Explosions"].Items().empty());
    EXPECT_GE(busy["Heat"].Int(), 110);
    EXPECT_TRUE(run_->Frame(2570)["RepairBannerOn"].Bool());
    EXPECT_TRUE(run_->Frame(3124)["SatelliteDestroyed"].Bool());
    EXPECT_GE(run_->Frame(3124)["Explosions"].Size(), 10u);
    EXPECT_EQ(run_->Frame(3258)["GameOverSpacingIndex"].Int(), 10);
}

TEST_F(FixedGame, PinnedFramesKeepTheirPictures)
{
    ASSERT_EQ(run_->frames.size(), static_cast<size_t>(kLastFrame + 1));
    for (const PinnedFrame& pin : kPinnedFrames) {
        EXPECT_EQ(run_->Frame(pin.frame)["Hash"].String(), pin.hash)
            << "the picture of frame " << pin.frame << " (" << pin.shows << ") changed" << kIfMeant;
    }
}

TEST_F(FixedGame, EveryFrameKeepsItsPicture)
{
    ASSERT_EQ(run_->frames.size(), static_cast<size_t>(kLastFrame + 1));
    EXPECT_EQ(Digest(*run_), kAllFramesDigest) << "some frame's picture changed" << kIfMeant;
}

// --- Keyed draws against the plain rule --------------------------------------------

constexpr uint32_t kKey = 0xFF00FF;

// What a keyed draw must leave: every frame pixel but the key, inside the clip.
void ReferenceDraw(const CDXSprite& sprite, CDXSurface& target, BltType type)
{
    const CDXTile& tile = sprite.Tile();
    const CDXSurface& picture = *tile.Picture();
    const int perRow = tile.FramesPerRow();
    const int fx = (sprite.FrameIndex % perRow) * tile.FrameWidth();
    const int fy = (sprite.FrameIndex / perRow) * tile.FrameHeight();
    const bool keyed = type == BltTransparent && tile.HasColourKey();
    const CDXRect& clip = target.ClipRect();
    for (int y = 0; y < tile.FrameHeight(); ++y) {
        for (int x = 0; x < tile.FrameWidth(); ++x) {
            const int tx = sprite.PosX + x;
            const int ty = sprite.PosY + y;
            if (tx < clip.left || tx >= clip.right || ty < clip.top || ty >= clip.bottom) continue;
            const uint32_t p = picture.Row(fy + y)[fx + x];
            if (!keyed || p != tile.ColourKey()) target.Row(ty)[tx] = p;
        }
    }
}

// A background where every pixel differs from its neighbours, so a pixel drawn or left
// wrongly shows.
void Scribble(CDXSurface& surface)
{
    uint32_t v = 0x9E3779B9u;
    for (uint32_t& p : surface.Pixels()) {
        v = v * 1664525u + 1013904223u;
        p = (v >> 8) & 0xFFFFFF;
    }
}

// Draws every frame of `sprite` at every position in [x0, x1) x [y0, y1) both ways and
// reports the first position where they differ.
void ExpectDrawsMatch(CDXSprite& sprite, CDXSurface& target, int x0, int x1, int y0, int y1,
                      const std::string& what)
{
    CDXSurface expected(target.Width(), target.Height());
    expected.SetClipRect(target.ClipRect());
    for (int frame = 0; frame < sprite.Tile().FrameCount(); ++frame) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                sprite.FrameIndex = frame;
                sprite.PosX = x;
                sprite.PosY = y;
                Scribble(target);
                Scribble(expected);
                sprite.DrawFrame(&target, 0, 0, BltTransparent);
                ReferenceDraw(sprite, expected, BltTransparent);
                if (!std::equal(target.Pixels().begin(), target.Pixels().end(),
                                expected.Pixels().begin())) {
                    ADD_FAILURE() << what << ": frame " << frame << " drawn at (" << x << ", " << y
                                  << ") differs from the plain keyed rule";
                    return;
                }
            }
        }
    }
}

// A 24-bit bottom-up bitmap of 0x00RRGGBB pixels.
void WriteBmp(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels)
{
    const int stride = (width * 3 + 3) / 4 * 4;
    const uint32_t dataBytes = static_cast<uint32_t>(stride * height);
    std::vector<uint8_t> file(54 + dataBytes, 0);
    auto put32 = [&file](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
    };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, static_cast<uint32_t>(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(width));
    put32(22, static_cast<uint32_t>(height));
    file[26] = 1;
    file[28] = 24;
    put32(34, dataBytes);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = file.data() + 54 + static_cast<size_t>(height - 1 - y) * stride;
        for (int x = 0; x < width; ++x) {
            const uint32_t p = pixels[static_cast<size_t>(y) * width + x];
            row[3 * x] = static_cast<uint8_t>(p);
            row[3 * x + 1] = static_cast<uint8_t>(p >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(p >> 16);
        }
    }
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()),
               static_cast<std::streamsize>(file.size()));
}

// Four frames side by side: key everywhere but scattered pixels; solid with holes; rows
// that are key on one side only; all key. The top-left pixel is the key.
std::vector<uint32_t> TestSheet(int frameWidth, int frameHeight)
{
    const int width = frameWidth * 4;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * frameHeight, kKey);
    uint32_t v = 12345;
    auto next = [&v] {
        v = v * 1103515245u + 12345u;
        return v >> 16;
    };
    for (int y = 0; y < frameHeight; ++y) {
        for (int x = 0; x < frameWidth; ++x) {
            uint32_t* row = pixels.data() + static_cast<size_t>(y) * width;
            const uint32_t ink = 0x010101u * (x + 1) + 0x100000u * y;
            if (next() % 3 == 0) row[x] = ink;
            if (next() % 4 != 0) row[frameWidth + x] = ink;
            if ((y % 2 == 0) == (x < (y * 7) % (frameWidth + 1))) row[2 * frameWidth + x] = ink;
        }
    }
    pixels[0] = kKey;
    return pixels;
}

class KeyedDraws : public FormFixture {};

TEST_F(KeyedDraws, EveryWidthAndClipDrawsThePlainRule)
{
    // Widths around every step size the copy may take, narrow ones too.
    for (const int width : {1, 2, 3, 4, 5, 7, 8, 9, 11, 12, 15, 16, 17, 24, 31, 33}) {
        const int height = 5;
        const std::string file = "./sheet" + std::to_string(width) + ".bmp";
        WriteBmp(file, width * 4, height, TestSheet(width, height));
        CDXSprite sprite;
        ASSERT_EQ(sprite.LoadSheet(Form().Display.get(), file, width, height), kSheetLoaded);
        sprite.SetTransparentFromCorner();

        CDXSurface target(40, 9);
        const std::string what = "a " + std::to_string(width) + "-wide frame";
        ExpectDrawsMatch(sprite, target, -width - 1, 42, -height - 1, 11, what);
        target.SetClipRect({3, 2, 29, 7});
        ExpectDrawsMatch(sprite, target, -width - 1, 42, -height - 1, 11, what + " (clip set)");
    }
}

TEST_F(KeyedDraws, TheGamesSheetsAndFontsDrawThePlainRule)
{
    TForm1& form = Form();
    const std::pair<CDXSprite*, const char*> sheets[] = {
        {form.SatelliteSprite.get(), "satellite"}, {form.GunSprite.get(), "gun, shots, smoke"},
        {form.EnemySprite.get(), "enemies"},       {form.ExploSprite.get(), "explosions"},
        {form.GaugeSprite.get(), "gauge"},         {form.SmallFont->Sheet, "small font"},
        {form.BigFont->Sheet, "big font"},
    };
    for (const auto& [sprite, name] : sheets) {
        ASSERT_NE(sprite, nullptr) << name;
        const int w = sprite->Tile().FrameWidth();
        const int h = sprite->Tile().FrameHeight();
        // Inside, and cut by each edge of a target a little larger than the frame.
        CDXSurface target(w + 6, h + 6);
        const int xs[] = {-w + 1, -w / 2, 0, 3, 6, w / 2 + 6, w + 5};
        const int ys[] = {-h + 1, -h / 2, 0, 3, 6, h / 2 + 6, h + 5};
        for (const int y : ys) {
            for (const int x : xs) ExpectDrawsMatch(*sprite, target, x, x + 1, y, y + 1, name);
        }
    }
}

}  // namespace
