// The frame loop: the start banner and its fade, then one frame per 20 ms: difficulty
// ramp, state routine, panel and HUD, flip, score roll-up, high score, repair trigger.
#include <chrono>
#include <cstdio>
#include <thread>

#include "FrameObserver.h"
#include "cdx/Platform.h"
#include "uMainform.h"

namespace {

constexpr int kFrameMs = 20;

// Waits until the frame timer has run 20 whole milliseconds, without spinning a core.
void WaitForFrameTime(const CDXHPC& timer)
{
    const int64_t remaining = int64_t{kFrameMs} * 1000 - timer.ElapsedMicros();
    if (remaining > 0 && !cdx::Headless()) {
        std::this_thread::sleep_for(std::chrono::microseconds(remaining));
    }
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
    BannerSprite->FrameIndex = 0;
    BannerSprite->PosX = 166;
    BannerSprite->PosY = 270;
    BannerSprite->DrawFrame(BackSurface, 0, 0, BltOpaque);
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
    FrameCounter += 1;
    if (FrameCounter % 500 == 0) EnemySpeed += 0.25f;
    if (FrameCounter % 150 == 0 && SpawnUnit > 2) SpawnUnit -= 2;
    FrameTimer->RestartTimer();
    if (Observer) Observer->BeforeFrame(*this);

    RunStateRoutine();
    PanelSprite->FrameIndex = 0;
    PanelSprite->PosX = 650;
    PanelSprite->PosY = 0;
    PanelSprite->DrawFrame(BackSurface, 0, 0, BltOpaque);
    DrawHud();
    Display->Flip(1, 1, 0);
    AfterStateRoutine();
    SaveSettledHighScore();

    if (Observer) Observer->AfterFrame(*this);
}

void TForm1::DrawHud()
{
    BigFont->DrawText(BackSurface, 650, 20, 150, "HIGH");
    BigFont->DrawText(BackSurface, 650, 60, 150, FormatScore(HighScore));
    BigFont->DrawText(BackSurface, 650, 130, 150, "SCORE");
    BigFont->DrawText(BackSurface, 650, 170, 150, FormatScore(DisplayedScore));
}

void TForm1::AfterStateRoutine()
{
    if (DisplayedScore < Score) DisplayedScore += 10;
    if (DisplayedScore > HighScore) HighScore = DisplayedScore;
    if (DisplayedScore > NextRepairScore) {
        NextRepairScore += 5000;
        RepairBannerTimer = 40;
        if (DamageLevel > 1) {
            RepairBannerOn = true;
            DamageLevel -= 1;
        }
    }
}
