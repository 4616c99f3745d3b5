// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Start-up: the display, the keyboard, every sheet and font, the starfield, the lists,
// the first state and the sounds, in that order. Every failure is reported and the
// game is never entered; a display that cannot open ends the start at once.
#include "uMainform.h"

#include <sys/stat.h>

#include <exception>
#include <string>
#include <vector>

#include "ArtFiles.h"
#include "cdx/ReportError.h"
#include "game/step/Random.h"

namespace {

// The path is relative, so it is resolved against the working folder. The folder check and ArtPath
// both use it.
constexpr const char* kArtFolder = "./art";

// The path the game opens an art file by.
std::string ArtPath(const ArtFile& art) { return std::string(kArtFolder) + "/" + art.file; }

// One row of the sheet table. The pointer to member lets a single loop fill a different TForm1
// field for each row. Rows with `keyed` false, the panel and the banner, are drawn opaque and need
// no transparent colour.
struct SheetAsset {
    std::unique_ptr<CDXSprite> TForm1::*field;
    ArtFile art;
    int frameWidth;
    int frameHeight;
    bool keyed;
};

// In load order.
constexpr SheetAsset kSheets[] = {
    {&TForm1::SatelliteSprite, kSatelliteArt, 80, 80, true},
    {&TForm1::GunSprite, kGunArt, 34, 34, true},
    {&TForm1::EnemySprite, kEnemyArt, 34, 34, true},
    {&TForm1::ExploSprite, kExploArt, 64, 64, true},
    {&TForm1::GaugeSprite, kGaugeArt, 40, 40, true},
    {&TForm1::PanelSprite, kPanelArt, 150, 600, false},
    {&TForm1::BannerSprite, kBannerArt, 468, 60, false},
};

struct FontAsset {
    std::unique_ptr<CDXBitmapFont> TForm1::*field;
    ArtFile metrics;
    ArtFile picture;
    int glyphWidth;
    int glyphHeight;
};

constexpr FontAsset kFonts[] = {
    {&TForm1::SmallFont, kSmallFontMetricsArt, kSmallFontPictureArt, 9, 11},
    {&TForm1::BigFont, kBigFontMetricsArt, kBigFontPictureArt, 26, 34},
};

}  // namespace

TForm1::TForm1(uint32_t seed)
{
    Randomize(seed);

    Display = std::make_unique<CDXScreen>();
    if (Display->CreateFullScreen(nullptr, 800, 600, 32, 0) < 0) {
        // Without a display nothing after it could load either: one line says why, and
        // the start ends here (nor is a sound device opened for a game never shown).
        if (!Display->OpenError().empty()) {
            ReportError(nullptr, "%s", Display->OpenError().c_str());
        } else {
            ReportError(nullptr, "Could not switch the display to 800 x 600 at 32 bits per pixel");
        }
        return;
    }
    ClientWidth = 800;
    ClientHeight = 600;

    Input = std::make_unique<CDXInput>();
    if (Input->Create(nullptr, this) < 0) {
        ReportError(Display.get(), "Could not create direct input object");
    }

    // Without the art folder nothing can load: one message says so, not one per file.
    struct stat art {};
    const bool haveArt = ::stat(kArtFolder, &art) == 0 && S_ISDIR(art.st_mode);
    if (!haveArt) {
        ReportError(Display.get(),
                    "The folder %s with the game's pictures, fonts and sounds is missing here; "
                    "building the game makes it (cmake --build build), so run the game from "
                    "the build folder or an installed copy",
                    kArtFolder);
    }
    LoadAssets(haveArt);
    SeedStars();
    Play.Shots.clear();
    Play.Enemies.clear();
    Play.Explosions.clear();
    Play.GameState = gsTitleInit;
    if (haveArt) LoadSounds();
}

TForm1::~TForm1() = default;

void TForm1::LoadAssets(bool reportFailures)
{
    // Every file that fails is listed, with the reader's reason, in one report.
    std::vector<std::string> failures;
    for (const SheetAsset& asset : kSheets) {
        // A reference to the member itself, so the assignment below sets the form's own pointer.
        auto& sprite = this->*asset.field;
        sprite = std::make_unique<CDXSprite>();
        const std::string file = ArtPath(asset.art);
        const int result =
            sprite->LoadSheet(Display.get(), file, asset.frameWidth, asset.frameHeight);
        if (result != kSheetLoaded) {
            // An empty reason is taken to mean that there was no display to load for, so the file
            // name is reported with that instead.
            const std::string& why = sprite->Tile().LoadError();
            failures.push_back("Could not load picture " +
                               (why.empty() ? file + ": no display" : why));
        } else if (asset.keyed) {
            // The corner can only be read from a loaded picture, hence the place after the result
            // check.
            sprite->SetTransparentFromCorner();
        }
    }
    for (const FontAsset& asset : kFonts) {
        auto& font = this->*asset.field;
        font = std::make_unique<CDXBitmapFont>();
        const std::string metrics = ArtPath(asset.metrics);
        int result;
        // An exception costs only this font: `result` has no value then, so the reason is listed
        // and the loop goes on to the next row.
        try {
            result = font->Load(Display.get(), metrics, ArtPath(asset.picture), asset.glyphWidth,
                                asset.glyphHeight);
        } catch (const std::exception& error) {
            failures.push_back("Could not load font " + metrics + ": " + error.what());
            continue;
        }
        // For a missing metrics file the message is put together here from the path; the other
        // failures take their text from the font's LoadError.
        if (result == kFontNoPicture) {
            failures.push_back("Could not load font picture " + font->LoadError);
        } else if (result == kFontNoMetrics) {
            failures.push_back("Could not load font metrics " + metrics + ": no such file");
        } else if (result != kFontLoaded) {
            failures.push_back("Could not load font metrics " + font->LoadError);
        }
    }
    if (reportFailures) ReportErrors(Display.get(), failures);
}
