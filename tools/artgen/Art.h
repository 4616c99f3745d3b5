// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The pictures of art/, each drawn from scratch. Frame layouts are what the game expects.
#include "Canvas.h"
#include "Image.h"

struct BitmapFont;

inline constexpr int kSatelliteFrame = 80;
inline constexpr int kSatelliteFrames = 6;
inline constexpr int kGunFrame = 34;
inline constexpr int kGunFrames = 22;
inline constexpr int kEnemyFrame = 34;
inline constexpr int kEnemyFrames = 17;
inline constexpr int kExplosionFrame = 64;
inline constexpr int kExplosionFrames = 15;
inline constexpr int kGaugeFrame = 40;
inline constexpr int kGaugeFrames = 3;
inline constexpr int kPanelWidth = 150;
inline constexpr int kPanelHeight = 600;
inline constexpr int kBannerWidth = 468;
inline constexpr int kBannerHeight = 60;
// The sizes a desktop asks for, each drawn for its size.
inline constexpr int kIconSizes[] = {16, 24, 32, 48, 64, 128, 256};

// Frames 0..5: 1 intact, 2..5 ever more damaged, 0 as 1.
Image MakeSatelliteSheet();
// Frames 0..7 turret by direction, 8..15 shot by direction, 16..21 smoke puffs.
Image MakeGunSheet();
// Frames 5..8, 9..12, 13..16: three enemy kinds of four looping frames; 0..4 spares.
Image MakeEnemySheet();
// Frames 0..14: flash, fireball, break-up, smoke.
Image MakeExplosionSheet();
// Frames 0..2: left end, middle piece, right end of the heat gauge.
Image MakeGaugeSheet();
// The HUD panel; its small captions use the small font.
Image MakeRightPanel(const BitmapFont& smallFont);
Image MakeBanner();
ImageRgba MakeIcon(int size);

// Shared by the sheets, the panel emblem and the icon. `scale` 1 fills an 80 px frame;
// `damage` is the level 1 (intact) .. 5 (wrecked).
void DrawSatellite(Canvas& canvas, Vec2 centre, float scale, int damage);
// The gun turret pointing in a game direction; `scale` 1 fills a 34 px frame.
void DrawTurret(Canvas& canvas, Vec2 centre, float scale, int direction);
