// Start-up: the display, the keyboard, every sheet and font, the starfield, the lists,
// the first state and the sounds, in that order. Every failure is reported and the
// game is never entered.
#include "uMainform.h"

#include <exception>

#include "Random.h"
#include "cdx/ReportError.h"

namespace {

struct SheetAsset {
    std::unique_ptr<CDXSprite> TForm1::*field;
    const char* file;
    int frameWidth;
    int frameHeight;
    bool keyed;
};

// In load order.
constexpr SheetAsset kSheets[] = {
    {&TForm1::SatelliteSprite, "./art/korvald.bmp", 80, 80, true},
    {&TForm1::GunSprite, "./art/korvald_gun.bmp", 34, 34, true},
    {&TForm1::EnemySprite, "./art/korvald_enemy.bmp", 34, 34, true},
    {&TForm1::ExploSprite, "./art/korvald_explo.bmp", 64, 64, true},
    {&TForm1::GaugeSprite, "./art/korvald_energy.bmp", 40, 40, true},
    {&TForm1::PanelSprite, "./art/korvald_rightside.bmp", 150, 600, false},
    {&TForm1::BannerSprite, "./art/QXBanner.bmp", 468, 60, false},
};

struct FontAsset {
    std::unique_ptr<CDXBitmapFont> TForm1::*field;
    const char* metrics;
    const char* picture;
    int glyphWidth;
    int glyphHeight;
};

constexpr FontAsset kFonts[] = {
    {&TForm1::SmallFont, "./art/smallfont.fntinfo", "./art/smallfont.bmp", 9, 11},
    {&TForm1::BigFont, "./art/korvald_Font2.fntinfo", "./art/korvald_Font2.bmp", 26, 34},
};

}  // namespace

TForm1::TForm1(uint32_t seed)
{
    Randomize(seed);

    Display = std::make_unique<CDXScreen>();
    if (Display->CreateFullScreen(nullptr, 800, 600, 32, 0) < 0) {
        ReportError(nullptr, "Could not switch the display to 800 x 600 at 32 bits per pixel");
    } else {
        ClientWidth = 800;
        ClientHeight = 600;
    }

    Input = std::make_unique<CDXInput>();
    if (Input->Create(nullptr, this) < 0) {
        ReportError(Display.get(), "Could not create direct input object");
    }

    LoadAssets();
    SeedStars();
    Shots.clear();
    Enemies.clear();
    Explosions.clear();
    GameState = gsTitleInit;
    LoadSounds();
}

TForm1::~TForm1() = default;

void TForm1::LoadAssets()
{
    for (const SheetAsset& asset : kSheets) {
        auto& sprite = this->*asset.field;
        sprite = std::make_unique<CDXSprite>();
        const int result = sprite->LoadSheet(Display.get(), asset.file, asset.frameWidth,
                                             asset.frameHeight);
        if (result != kSheetLoaded) {
            ReportError(Display.get(), "Could not load picture %s", asset.file);
        } else if (asset.keyed) {
            sprite->SetTransparentFromCorner();
        }
    }
    for (const FontAsset& asset : kFonts) {
        auto& font = this->*asset.field;
        font = std::make_unique<CDXBitmapFont>();
        int result;
        try {
            result = font->Load(Display.get(), asset.metrics, asset.picture, asset.glyphWidth,
                                asset.glyphHeight);
        } catch (const std::exception& error) {
            ReportError(Display.get(), "Could not load font %s: %s", asset.metrics, error.what());
            continue;
        }
        if (result == kFontNoPicture) {
            ReportError(Display.get(), "Could not load font picture %s", asset.picture);
        } else if (result == kFontNoMetrics) {
            ReportError(Display.get(), "Could not load font metrics %s: no such file",
                        asset.metrics);
        } else if (result != kFontLoaded) {
            ReportError(Display.get(), "Could not load font metrics %s: read error",
                        asset.metrics);
        }
    }
}
