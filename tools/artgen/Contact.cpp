// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The contact sheet: every frame enlarged with its number, both fonts, the gauge put
// together, and the play and title screens composed the way the game draws them.
#include <algorithm>
#include <string>
#include <vector>

#include "Art.h"
#include "Noise.h"
#include "Pictures.h"
#include "Sheet.h"

namespace {

// Composes one tall overview picture from a finished PictureSet. MakeContactSheet stacks sections
// downwards, carrying a running y that ShowFrames takes and returns as the next free row. The mock
// screens are built as separate 800x600 images and then pasted in. Sheet frames, labels and whole
// images all go through Blit, which treats its source as a grid of equal frames. Within a screen,
// later calls cover earlier ones, so the drawing order is the stacking order.
constexpr int kSheetWidth = 1640;
constexpr uint32_t kBackground = 0x15171E;
constexpr uint32_t kCellBorder = 0x3A3E4A;
constexpr int kMargin = 16;

// Holds a reference, so the sheet must outlive it. `width` and `height` are the size of one frame;
// giving the image's own size makes it a single frame 0.
struct Frames {
    const Image& sheet;
    int width;
    int height;
};

// Copies one frame, enlarged `zoom` times; keyed pixels are skipped when `keyed`.
void Blit(Image& target, const Frames& frames, int index, int x, int y, int zoom, bool keyed)
{
    // Frames run left to right, then down: with 5 per row, index 7 is column 2 of row 1, so 34 px
    // frames start at (68, 34). A frame wider than the sheet would make this 0 and the division
    // below invalid.
    const int perRow = frames.sheet.width / frames.width;
    const int sx = (index % perRow) * frames.width;
    const int sy = (index / perRow) * frames.height;
    // The key comes from the top-left pixel of the whole sheet, whichever frame is drawn, so that
    // pixel must hold the background colour.
    const uint32_t key = frames.sheet.At(0, 0);
    for (int row = 0; row < frames.height * zoom; ++row)
        for (int col = 0; col < frames.width * zoom; ++col) {
            int tx = x + col;
            int ty = y + row;
            // Only the target is clipped; `index` must name a frame that lies within the sheet.
            if (tx < 0 || ty < 0 || tx >= target.width || ty >= target.height) continue;
            // Integer division repeats source pixels: at zoom 3, columns 0 to 2 read the same one.
            uint32_t p = frames.sheet.At(sx + col / zoom, sy + row / zoom);
            if (keyed && p == key) continue;
            target.At(tx, ty) = p;
        }
}

void FillRect(Image& target, int x, int y, int w, int h, uint32_t colour)
{
    for (int row = std::max(0, y); row < std::min(target.height, y + h); ++row)
        for (int col = std::max(0, x); col < std::min(target.width, x + w); ++col)
            target.At(col, row) = colour;
}

// Text in the small font, enlarged, left-aligned at x.
void Label(Image& target, const BitmapFont& font, int x, int y, const std::string& text,
           int zoom = 2)
{
    const int width = font.TextWidth(text) + font.cellWidth;
    Image line(width, font.cellHeight, kColourKey);
    DrawText(line, font, 0, 0, font.TextWidth(text), text);
    // Blit reads its key here, so a glyph pixel in this corner would otherwise become the key and
    // the background would be copied.
    line.At(0, 0) = kColourKey;
    Frames whole{line, width, font.cellHeight};
    Blit(target, whole, 0, x, y, zoom, true);
}

// A sheet's frames in rows, each on black with a border and its number under it.
int ShowFrames(Image& target, const PictureSet& pictures, const std::string& title,
               const Frames& frames, int count, int perRow, int zoom, int y)
{
    Label(target, pictures.smallFont, kMargin, y, title);
    y += 28;
    const int cellW = frames.width * zoom;
    const int cellH = frames.height * zoom;
    const int stepX = cellW + 12;
    const int stepY = cellH + 30;
    for (int i = 0; i < count; ++i) {
        int x = kMargin + (i % perRow) * stepX;
        int top = y + (i / perRow) * stepY;
        // The border is the one-pixel rim of this larger rectangle left showing around the black
        // one.
        FillRect(target, x - 1, top - 1, cellW + 2, cellH + 2, kCellBorder);
        FillRect(target, x, top, cellW, cellH, 0x000000);
        Blit(target, frames, i, x, top, zoom, true);
        Label(target, pictures.smallFont, x, top + cellH + 4, std::to_string(i));
    }
    // Rounds up so a part-filled row counts: 17 frames at 9 per row give 25 / 9 = 2 rows.
    int rows = (count + perRow - 1) / perRow;
    return y + rows * stepY + 10;
}

void DrawStars(Image& screen, uint32_t seed)
{
    Rng rng(seed);
    for (int i = 0; i < 220; ++i) {
        int x = rng.Below(650);
        int y = rng.Below(600);
        uint32_t grey = 60 + rng.Below(180);
        screen.At(x, y) = grey << 16 | grey << 8 | grey;
    }
}

void DrawHud(Image& screen, const PictureSet& p, const char* high, const char* score)
{
    // Copied without a key, so the panel hides whatever was drawn beneath it; its texts must
    // follow.
    Blit(screen, {p.panel, kPanelWidth, kPanelHeight}, 0, 650, 0, 1, false);
    DrawText(screen, p.bigFont, 650, 20, 150, "HIGH");
    DrawText(screen, p.bigFont, 650, 60, 150, high);
    DrawText(screen, p.bigFont, 650, 130, 150, "SCORE");
    DrawText(screen, p.bigFont, 650, 170, 150, score);
}

void DrawGauge(Image& screen, const PictureSet& p, int heat, int x, int y, int zoom)
{
    // Left end, three middle pieces, right end: 200 px at zoom 1, which x = 225 centres in the 650
    // px play field.
    const int frames[] = {0, 1, 1, 1, 2};
    for (int i = 0; i < 5; ++i)
        Blit(screen, {p.gauge, kGaugeFrame, kGaugeFrame}, frames[i], x + i * kGaugeFrame * zoom, y,
             zoom, true);
    // In the middle range the heat itself becomes the blue byte: 90 gives 0xFFFF5A.
    uint32_t colour = heat < 70    ? 0x28FF28
                      : heat < 110 ? (0xFFFF00u | static_cast<uint32_t>(heat))
                                   : 0xFF2828;
    // The bar starts after the left piece and grows one pixel per unit of heat before zoom, so 120
    // exactly fills the three middle pieces.
    FillRect(screen, x + 40 * zoom, y + 15 * zoom, heat * zoom, 10 * zoom, colour);
}

// A shot flown for `updates` frames with its trail, drawn as the game does.
void DrawShotWithTrail(Image& screen, const PictureSet& p, int direction, int updates)
{
    // The four tables share one index, 0 to 7: left first, then clockwise, so 2 is up and 4 is
    // right. The starts lie 30 px from the turret's position (308, 283) along each axis used.
    const int startX[] = {278, 278, 308, 338, 338, 338, 308, 278};
    const int startY[] = {283, 253, 253, 253, 283, 313, 313, 313};
    const int dx[] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int dy[] = {0, -1, -1, -1, 0, 1, 1, 1};
    std::vector<std::pair<int, int>> trail;
    int x = startX[direction];
    int y = startY[direction];
    float speed = 1.0f;
    for (int i = 0; i < updates; ++i) {
        // The cast drops the fraction at every step, so directions differ: at speed 1.3 a shot
        // going right moves from 339 to 340, but one going left moves from 277 to 275. Rounding or
        // keeping fractions would change the path.
        x = static_cast<int>(x + dx[direction] * static_cast<double>(speed));
        y = static_cast<int>(y + dy[direction] * static_cast<double>(speed));
        if (speed < 10.0f) speed = static_cast<float>(speed + 0.3);
        trail.push_back({x, y});
    }
    const Frames gun{p.gun, kGunFrame, kGunFrame};
    // Runs from the newest point to the oldest, so older puffs lie over newer ones.
    for (int i = static_cast<int>(trail.size()) - 1; i >= 0; --i) {
        int age = static_cast<int>(trail.size()) - 1 - i;
        // Ages 0 to 2 use the first puff, then each further puff lasts four updates: age 7 gives 1
        // + 4 / 4 = 2. From age 23 the stage is 6 and nothing is drawn.
        int stage = age < 3 ? 0 : 1 + (age - 3) / 4;
        if (stage > 5) continue;
        Blit(screen, gun, 16 + stage, trail[i].first, trail[i].second, 1, true);
    }
    // The last trail point is the shot's own position, so the shot goes on top of its newest puff.
    Blit(screen, gun, 8 + direction, x, y, 1, true);
}

Image PlayScreen(const PictureSet& p)
{
    Image screen(800, 600, 0);
    DrawStars(screen, 11);
    const Frames enemy{p.enemy, kEnemyFrame, kEnemyFrame};
    const Frames explosion{p.explosion, kExplosionFrame, kExplosionFrame};
    Blit(screen, explosion, 9, 470, 70, 1, true);
    Blit(screen, explosion, 4, 80, 380, 1, true);
    Blit(screen, {p.satellite, kSatelliteFrame, kSatelliteFrame}, 3, 285, 260, 1, true);
    // Turret and satellite share the centre (325, 300), the middle of the play field; the turret
    // must come second to stay visible.
    Blit(screen, {p.gun, kGunFrame, kGunFrame}, 2, 308, 283, 1, true);
    DrawShotWithTrail(screen, p, 1, 16);
    DrawShotWithTrail(screen, p, 4, 11);
    Blit(screen, enemy, 6, 130, 283, 1, true);
    Blit(screen, enemy, 10, 540, 283, 1, true);
    Blit(screen, enemy, 15, 308, 480, 1, true);
    Blit(screen, enemy, 13, 560, 500, 1, true);
    DrawGauge(screen, p, 80, 225, 559, 1);
    DrawText(screen, p.bigFont, 0, 20, 650, "REPAIR BONUS");
    DrawHud(screen, p, "12500", "04200");
    return screen;
}

Image TitleScreen(const PictureSet& p)
{
    Image screen(800, 600, 0);
    DrawStars(screen, 12);
    DrawText(screen, p.bigFont, 0, 100, 650, "KORVALD");
    DrawText(screen, p.smallFont, 0, 140, 650, "A contribution to the TELMARA");
    DrawText(screen, p.smallFont, 0, 154, 650, "Pictures, music and code by QUILLCOMET");
    Blit(screen, {p.satellite, kSatelliteFrame, kSatelliteFrame}, 1, 285, 260, 1, true);
    Blit(screen, {p.gun, kGunFrame, kGunFrame}, 0, 308, 283, 1, true);
    const std::pair<int, const char*> lines[] = {
        {360, "Press SPACE to begin or press ESCAPE to quit"},
        {420, "INSTRUCTIONS:"},
        {436, "Press SPACE to fire and move the satellite gun, or press and hold"},
        {448, "SPACE to change the guns rotation between clockwise and anti-clockwise."},
        {470, "Destroy the incoming enemies before they crash in to your satellite."},
        {482, "Beware not to overheat your satellite gun!"},
        {500, "Repair bonus at every 5000 points"}};
    for (const auto& [y, text] : lines) DrawText(screen, p.smallFont, 0, y, 650, text);
    DrawHud(screen, p, "12500", "00000");
    return screen;
}

Image GameOverScreen(const PictureSet& p)
{
    Image screen(800, 600, 0);
    DrawStars(screen, 13);
    DrawText(screen, p.bigFont, 0, 240, 650, "GAME OVER");
    DrawText(screen, p.bigFont, 0, 300, 650, "GAME OVER", 10);
    Blit(screen, {p.satellite, kSatelliteFrame, kSatelliteFrame}, 5, 285, 400, 1, true);
    // The two heats show both extremes of the colour choice: 120 is red and fills the bar, 40 is
    // green.
    DrawGauge(screen, p, 120, 225, 559, 1);
    DrawGauge(screen, p, 40, 225, 500, 1);
    DrawHud(screen, p, "12500", "12500");
    return screen;
}

// Copies a whole image unkeyed, so pixels equal to its top-left one are kept.
void Paste(Image& target, const Image& source, int x, int y)
{
    Blit(target, {source, source.width, source.height}, 0, x, y, 1, false);
}

}  // namespace

Image MakeContactSheet(const PictureSet& p)
{
    // The height is working space, cut to the used part at the end. The final y must not exceed
    // it, because the last copy reads that many rows.
    Image sheet(kSheetWidth, 5200, kBackground);
    int y = kMargin;
    y = ShowFrames(sheet, p, "korvald.bmp  80x80  x3",
                   {p.satellite, kSatelliteFrame, kSatelliteFrame}, kSatelliteFrames, 6, 3, y);
    y = ShowFrames(sheet, p, "korvald_gun.bmp  34x34  x3", {p.gun, kGunFrame, kGunFrame},
                   kGunFrames, 11, 3, y);
    y = ShowFrames(sheet, p, "korvald_enemy.bmp  34x34  x3", {p.enemy, kEnemyFrame, kEnemyFrame},
                   kEnemyFrames, 9, 3, y);
    y = ShowFrames(sheet, p, "korvald_explo.bmp  64x64  x2",
                   {p.explosion, kExplosionFrame, kExplosionFrame}, kExplosionFrames, 8, 2, y);
    int gaugeTop = y;
    y = ShowFrames(sheet, p, "korvald_energy.bmp  40x40  x3", {p.gauge, kGaugeFrame, kGaugeFrame},
                   kGaugeFrames, 3, 3, y);
    const int heats[] = {40, 90, 120};
    // The three enlarged frames end before x = 420, so the assembled gauges stand beside them.
    // Each is 80 px high at zoom 2, leaving 10 px between rows.
    for (int i = 0; i < 3; ++i) DrawGauge(sheet, p, heats[i], 420, gaugeTop + 28 + i * 90, 2);
    // Continues below the taller column: the frames take 188 px from gaugeTop, the gauges 298.
    y = std::max(y, gaugeTop + 28 + 3 * 90);

    Label(sheet, p.smallFont, kMargin, y, "smallfont.bmp  9x11  x3,  korvald_Font2.bmp  26x34  x2");
    y += 28;
    Image smallShown(p.smallFont.sheet.width, p.smallFont.sheet.height, 0);
    // The keyed copy onto black replaces the key colour, so the enlarged copy below can be
    // unkeyed.
    Blit(smallShown, {p.smallFont.sheet, p.smallFont.sheet.width, p.smallFont.sheet.height}, 0, 0,
         0, 1, true);
    Blit(sheet, {smallShown, smallShown.width, smallShown.height}, 0, kMargin, y, 3, false);
    Image bigShown(p.bigFont.sheet.width, p.bigFont.sheet.height, 0);
    Blit(bigShown, {p.bigFont.sheet, p.bigFont.sheet.width, p.bigFont.sheet.height}, 0, 0, 0, 1,
         true);
    Blit(sheet, {bigShown, bigShown.width, bigShown.height}, 0, 480, y, 2, false);
    // Only the big font's height counts, so the small font at zoom 3 must not be taller than it at
    // zoom 2.
    y += bigShown.height * 2 + 20;

    Label(sheet, p.smallFont, kMargin, y,
          "play, title and game-over screens as the game draws them");
    y += 28;
    Paste(sheet, PlayScreen(p), kMargin, y);
    Paste(sheet, TitleScreen(p), kMargin + 810, y);
    y += 610;
    Paste(sheet, GameOverScreen(p), kMargin, y);

    // The banner on the white start screen and the icon on a desktop.
    int x = kMargin + 810;
    FillRect(sheet, x, y, 800, 140, 0xFFFFFF);
    // Centres the 468x60 banner in the 800x140 white box: (800 - 468) / 2 = 166 and (140 - 60) / 2
    // = 40.
    Paste(sheet, p.banner, x + 166, y + 40);
    // Every icon size side by side, on a desktop's dark panel.
    int iconX = x;
    for (const ImageRgba& source : p.icons) {
        Image icon(source.width, source.height, 0x2A3040);
        for (int row = 0; row < source.height; ++row)
            for (int col = 0; col < source.width; ++col) {
                uint32_t argb = source.At(col, row);
                float a = (argb >> 24) / 255.0f;
                // Icon colours are mixed by alpha as straight, not premultiplied, values: alpha 0
                // leaves the panel colour, 255 the icon's own.
                Rgb over = Mix(Hex(0x2A3040), Hex(argb & 0xFFFFFF), a);
                icon.At(col, row) = ToOpaquePixel(Premultiply(over, 1), {});
            }
        Paste(sheet, icon, iconX, y + 160);
        iconX += source.width + 8;
    }
    y += 610;

    Image trimmed(kSheetWidth, y, kBackground);
    // Pixels are stored row after row at the same width in both images, so the leading part of the
    // array is the top y rows.
    std::copy(sheet.pixels.begin(), sheet.pixels.begin() + trimmed.pixels.size(),
              trimmed.pixels.begin());
    return trimmed;
}
