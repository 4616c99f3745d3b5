// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "FormFaces.h"

#include "SheetDraw.h"
#include "sound/Fmod.h"
#include "uMainform.h"

// Carries out the step's draws, sounds and key polls on the main form's own surfaces, sprites,
// fonts and songs. Draws go to the back buffer and Flip ends the frame. ClearPlayField and Hud
// share the picture: the first may leave the strip from kPanelX on unfilled because the second
// covers it. Key states pass through Poll unconverted, so the step's numbers must equal the kit's,
// which is asserted here.
static_assert(kpUp == ksUp && kpReleased == ksReleased && kpPressed == ksPressed &&
              kpHeld == ksHeld);

namespace {

constexpr int32_t kPanelX = 650;
constexpr int32_t GaugeFrames[5] = {0, 1, 1, 1, 2};

uint32_t HeatColour(int32_t heat)
{
    if (heat < 70) return 40u * 65536 + 255u * 256 + 40u;
    // The heat itself is the low byte here, so the shade shifts slightly from 70 to 109.
    if (heat < 110) return 255u * 65536 + 255u * 256 + static_cast<uint32_t>(heat);
    return 255u * 65536 + 40u * 256 + 40u;
}

CDXSprite* SheetOf(TForm1& form, TSheet sheet)
{
    switch (sheet) {
        case TSheet::Satellite:
            return form.SatelliteSprite.get();
        case TSheet::Gun:
            return form.GunSprite.get();
        case TSheet::Enemy:
            return form.EnemySprite.get();
        case TSheet::Explo:
            return form.ExploSprite.get();
    }
    // Reached only by a value outside the enum; DrawSheetFrame then draws nothing.
    return nullptr;
}

}  // namespace

void TKitDraw::ClearPlayField()
{
    CDXSurface* back = form_.BackSurface;
    if (back == nullptr) return;
    // Only where the panel surely covers the rest: loaded, reaching the right and bottom
    // edges, and drawn with nothing clipped away.
    const CDXRect& clip = back->ClipRect();
    const CDXTile* panel = form_.PanelSprite ? &form_.PanelSprite->Tile() : nullptr;
    const bool panelCovers = panel != nullptr && panel->FrameCount() > 0 &&
                             kPanelX + panel->FrameWidth() >= back->Width() &&
                             panel->FrameHeight() >= back->Height() && clip.left == 0 &&
                             clip.top == 0 && clip.right == back->Width() &&
                             clip.bottom == back->Height();
    if (panelCovers) {
        // The strip from 650 on keeps its old pixels until Hud draws over it.
        back->FillBox(0, 0, kPanelX, back->Height(), 0);
    } else {
        back->FillSurface(0);
    }
}

void TKitDraw::Stars(std::span<const TStar> stars)
{
    CDXSurface* back = form_.BackSurface;
    back->LockPixels();
    for (const TStar& star : stars) {
        // Dividing by Z spreads near stars outward from (325, 300): X 100 lands at 425 with Z 256
        // and at 525 with Z 128.
        const int32_t screenX = (star.X * 256) / star.Z + 325;
        const int32_t screenY = (star.Y * 256) / star.Z + 300;
        // Column 649 stays dark; the panel covers 650 on.
        if (screenX < 649) {
            // Kept to one byte so that no channel carries into the next; equal channels give grey.
            const uint32_t b = static_cast<uint32_t>(star.Brightness) & 0xFF;
            back->PlotPixel(screenX, screenY, b + b * 256 + b * 65536);
        }
    }
    back->UnlockPixels();
}

void TKitDraw::Sprite(TSheet sheet, int32_t frame, int32_t x, int32_t y)
{
    DrawSheetFrame(form_.BackSurface, SheetOf(form_, sheet), frame, x, y);
}

void TKitDraw::Text(TFont font, int32_t x, int32_t y, int32_t span, std::string_view text,
                    int32_t letterSpacing)
{
    CDXBitmapFont& face = font == TFont::Big ? *form_.BigFont : *form_.SmallFont;
    face.LetterSpacing = letterSpacing;
    face.DrawText(form_.BackSurface, x, y, span, text);
    // The spacing stays on the shared font, and Hud draws with BigFont without setting it.
    face.LetterSpacing = 0;
}

void TKitDraw::Gauge(int32_t heat)
{
    for (int i = 0; i < 5; ++i) {
        DrawSheetFrame(form_.BackSurface, form_.GaugeSprite.get(), GaugeFrames[i], 225 + 40 * i,
                       559);
    }
    // One pixel per unit of heat, over the pieces drawn above: the bar starts at the second piece,
    // and the limit of 120 ends it at 385, where the fifth begins.
    form_.BackSurface->FillBox(265, 574, 265 + heat, 584, HeatColour(heat));
}

void TKitDraw::Hud(int32_t highScore, int32_t shownScore)
{
    CDXSurface* back = form_.BackSurface;
    // Opaque, so no old pixel shows through where ClearPlayField left the strip unfilled.
    DrawSheetFrame(back, form_.PanelSprite.get(), 0, kPanelX, 0, BltOpaque);
    form_.BigFont->DrawText(back, 650, 20, 150, "HIGH");
    form_.BigFont->DrawText(back, 650, 60, 150, FormatScore(highScore));
    form_.BigFont->DrawText(back, 650, 130, 150, "SCORE");
    form_.BigFont->DrawText(back, 650, 170, 150, FormatScore(shownScore));
}

void TKitDraw::Flip() { form_.Display->Flip(1, 1, 0); }

void TFormEvents::PlaySample(TSample sample)
{
    // FSOUND_FREE picks a free channel, so a new sample need not cut off one still playing.
    FSOUND_PlaySound(FSOUND_FREE,
                     sample == TSample::Missile ? form_.MissileSample : form_.BoomSample);
}

void TFormEvents::StartSong(TSong song)
{
    FMUSIC_MODULE* module = song == TSong::Intro ? form_.IntroSong : form_.GameSong;
    FMUSIC_SetMasterVolume(module, 127);
    FMUSIC_SetLooping(module, true);
    FMUSIC_PlaySong(module);
}

void TFormEvents::StopSong(TSong song)
{
    FMUSIC_StopSong(song == TSong::Intro ? form_.IntroSong : form_.GameSong);
}

void TFormEvents::CloseRequested() { form_.Close(); }

TKeyPoll TFormInput::Poll()
{
    // One read serves both keys; a second in the same frame would compare against this one and
    // could miss a release.
    form_.Input->ReadDevices();
    return {form_.Input->KeyState(kKeySpace), form_.Input->KeyState(kKeyEscape)};
}
