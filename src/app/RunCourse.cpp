// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/RunCourse.h"

#include "game/uMainform.h"
#include "vcl/Forms.h"

void FrameLimit::AfterHighScoreRead(TForm1&, RunStatus&)
{
    if (limit_ == 0) Application->StopNow();
}

void FrameLimit::AfterFrame(TForm1&, RunStatus& run)
{
    if (run.Frame() >= limit_) Application->StopNow();
}

void GameOverNotice::AfterFrame(TForm1& form, RunStatus&)
{
    const bool over = form.GameState == gsGameOverInit;
    if (over && !wasOver_) onGameOver_(form.Score);
    wasOver_ = over;
}

void StopAtGameOver::AfterFrame(TForm1& form, RunStatus&)
{
    if (form.GameState == gsGameOverInit) Application->StopNow();
}

void RunResult::Note(const TForm1& form, const RunStatus& run)
{
    outcome_.score = form.Score;
    outcome_.highScore = form.HighScore;
    outcome_.gameOver = outcome_.gameOver || form.GameState == gsGameOverInit;
    outcome_.frames = run.Frame();
}
