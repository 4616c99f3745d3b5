// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The frame loop: the start banner and its fade, then one frame per 20 ms: difficulty
// ramp, then the step (state routine, panel and HUD, flip, score roll-up, high score,
// repair trigger) drawn with the kit.
#include <string>

#include "FrameObserver.h"
#include "SheetDraw.h"
#include "cdx/Platform.h"
#include "game/step/PlayStep.h"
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
    step::BeginFrame(Play);
    FrameTimer->RestartTimer();
    if (Observer) Observer->BeforeFrame(*this);

    StepFrame();
    SaveSettledHighScore();
    if (Observer) Observer->AfterFrame(*this);
}

void TForm1::StepFrame() { step::Frame(Play, frameIO_); }
