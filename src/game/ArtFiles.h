// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Every file of the art folder, named once: the game's load tables take their files from
// here, and the build reads the names from here to know what the art generator writes
// (tools/artgen/CMakeLists.txt). A file added, renamed or dropped changes here only.
//
// The build picks out every quoted name ending in a file type, so write each name once,
// in quotes, and no quoted file name anywhere else in this header.

enum class ArtKind { Picture, Metrics, Sound };

struct ArtFile {
    const char* file;  // the name inside the art folder
    ArtKind kind;
};

// Sprite sheets.
inline constexpr ArtFile kSatelliteArt{"korvald.bmp", ArtKind::Picture};
inline constexpr ArtFile kGunArt{"korvald_gun.bmp", ArtKind::Picture};
inline constexpr ArtFile kEnemyArt{"korvald_enemy.bmp", ArtKind::Picture};
inline constexpr ArtFile kExploArt{"korvald_explo.bmp", ArtKind::Picture};
inline constexpr ArtFile kGaugeArt{"korvald_energy.bmp", ArtKind::Picture};
inline constexpr ArtFile kPanelArt{"korvald_rightside.bmp", ArtKind::Picture};
inline constexpr ArtFile kBannerArt{"QXBanner.bmp", ArtKind::Picture};
// The two fonts: a sheet of glyphs and the metrics that place them.
inline constexpr ArtFile kSmallFontPictureArt{"smallfont.bmp", ArtKind::Picture};
inline constexpr ArtFile kBigFontPictureArt{"korvald_Font2.bmp", ArtKind::Picture};
inline constexpr ArtFile kSmallFontMetricsArt{"smallfont.fntinfo", ArtKind::Metrics};
inline constexpr ArtFile kBigFontMetricsArt{"korvald_Font2.fntinfo", ArtKind::Metrics};
// Two songs and two one-shot samples.
inline constexpr ArtFile kIntroSongArt{"korvald_intro.s3m", ArtKind::Sound};
inline constexpr ArtFile kGameSongArt{"korvald_game.mod", ArtKind::Sound};
inline constexpr ArtFile kMissileSampleArt{"korvald_missile.wav", ArtKind::Sound};
inline constexpr ArtFile kBoomSampleArt{"korvald_boom.wav", ArtKind::Sound};

// Every file the game loads. Without a picture or a metrics file the game refuses to
// start; without a sound it plays silent.
inline constexpr ArtFile kArtFiles[] = {
    kSatelliteArt,      kGunArt,
    kEnemyArt,          kExploArt,
    kGaugeArt,          kPanelArt,
    kBannerArt,         kSmallFontPictureArt,
    kBigFontPictureArt, kSmallFontMetricsArt,
    kBigFontMetricsArt, kIntroSongArt,
    kGameSongArt,       kMissileSampleArt,
    kBoomSampleArt,
};

// The program's icon in the sizes a desktop asks for. The game never loads them: the
// window takes the 64-pixel one, the package installs them all.
inline constexpr const char* kIconFiles[] = {
    "korvald_icon_16.png", "korvald_icon_24.png",  "korvald_icon_32.png",  "korvald_icon_48.png",
    "korvald_icon_64.png", "korvald_icon_128.png", "korvald_icon_256.png",
};
