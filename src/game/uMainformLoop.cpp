// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The frame loop: the start banner and its fade, then one frame per 20 ms: difficulty
// ramp, state routine, panel and HUD, flip, score roll-up, high score, repair trigger.
#include <string>

#include "FrameObserver.h"
#include "SheetDraw.h"
#include "cdx/Platform.h"
#include "game/step/GameSteps.h"
#include "uMainform.h"

namespace {

constexpr int kFrameMs = 20;

// Waits until the frame timer has run 20 whole milliseconds.
void WaitForFrameTime(const CDXHPC& timer)
{
    cdx::WaitMicros(int64_t{kFrameMs} * 1000 - timer.ElapsedMicros());
}

}  // namespace

std::string FormatScore(int32_t value)
{
    // Scores past 99999 keep all their digits rather than turning into an exponent.
    const bool negative = value < 0;
    const int64_t magnitude = negative ? -int64_t{value} : int64_t{value};
    std::string digits = std::to_string(magnitude);
    const size_t width = negative ? 4 : 5;
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    return negative ? "-" + digits : digits;
}

void TForm1::FormActivate()
{
    if (Application->ExitCode != 0) return;  // start-up failed: the game is never entered

    ReadHighScore();
    if (Observer) Observer->AfterHighScoreRead(*this);

    BackSurface = Display->BackBuffer();
    BackSurface->FillSurface(0xFFFFFF);
    DrawSheetFrame(BackSurface, BannerSprite.get(), 0, 166, 270, BltOpaque);
    Display->Flip(1, 1, 0);
    cdx::SleepMs(2000);
    Display->FadeToBlack(1500);

    FrameTimer = std::make_unique<CDXHPC>();
    FrameTimer->StartTimer();
    while (!Application->Terminated) {
        Application->ProcessMessages();
        BackSurface = Display->BackBuffer();
        if (FrameTimer->ElapsedMs() < kFrameMs) {
            WaitForFrameTime(*FrameTimer);
            continue;
        }
        RunFrame();
    }
    SaveAfterClose();
    FrameTimer.reset();
}

void TForm1::RunFrame()
{
    RampDifficulty(Play.FrameCounter, Play.EnemySpeed, Play.SpawnUnit);
    FrameTimer->RestartTimer();
    if (Observer) Observer->BeforeFrame(*this);

    StepFrame();
    SaveSettledHighScore();
    if (Observer) Observer->AfterFrame(*this);
}

void TForm1::StepFrame()
{
    RunStateRoutine();
    DrawHud();
    Display->Flip(1, 1, 0);
    AfterStateRoutine();
}

namespace {

constexpr int32_t kPanelX = 650;

}  // namespace

void TForm1::ClearPlayField()
{
    if (BackSurface == nullptr) return;
    // Only where the panel surely covers the rest: loaded, reaching the right and bottom
    // edges, and drawn with nothing clipped away.
    const CDXRect& clip = BackSurface->ClipRect();
    const CDXTile* panel = PanelSprite ? &PanelSprite->Tile() : nullptr;
    const bool panelCovers = panel != nullptr && panel->FrameCount() > 0 &&
                             kPanelX + panel->FrameWidth() >= BackSurface->Width() &&
                             panel->FrameHeight() >= BackSurface->Height() && clip.left == 0 &&
                             clip.top == 0 && clip.right == BackSurface->Width() &&
                             clip.bottom == BackSurface->Height();
    if (panelCovers) {
        BackSurface->FillBox(0, 0, kPanelX, BackSurface->Height(), 0);
    } else {
        BackSurface->FillSurface(0);
    }
}

void TForm1::DrawHud()
{
    DrawSheetFrame(BackSurface, PanelSprite.get(), 0, kPanelX, 0, BltOpaque);
    BigFont->DrawText(BackSurface, 650, 20, 150, "HIGH");
    BigFont->DrawText(BackSurface, 650, 60, 150, FormatScore(Play.HighScore));
    BigFont->DrawText(BackSurface, 650, 130, 150, "SCORE");
    BigFont->DrawText(BackSurface, 650, 170, 150, FormatScore(Play.DisplayedScore));
}

void TForm1::AfterStateRoutine()
{
    if (Play.DisplayedScore < Play.Score) Play.DisplayedScore += 10;
    if (Play.DisplayedScore > Play.HighScore) Play.HighScore = Play.DisplayedScore;
    if (Play.DisplayedScore > Play.NextRepairScore) {
        Play.NextRepairScore += 5000;
        Play.RepairBannerTimer = 40;
        if (Play.DamageLevel > 1) {
            Play.RepairBannerOn = true;
            Play.DamageLevel -= 1;
        }
    }
}
