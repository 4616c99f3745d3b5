// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/RunCourse.h"

#include <poll.h>

#include <cstdio>

#include "game/uMainform.h"
#include "vcl/Forms.h"

// A limit of 0 ends the run here, without waiting for the count in AfterFrame.
void FrameLimit::AfterHighScoreRead(TForm1& form, RunStatus&)
{
    if (limit_ == 0) End(form);
}

void FrameLimit::AfterFrame(TForm1& form, RunStatus& run)
{
    // With a limit of 3, the first call that sees Frame() at 3 or more ends the run.
    if (run.Frame() >= limit_) End(form);
}

void FrameLimit::End(TForm1& form) const
{
    // The close's save runs now, and no further frame does.
    if (atLimit_ == AtLimit::Close) form.Close();
    Application->StopNow();
}

namespace {

// A write to the stream failed, and it is a pipe whose reader has gone.
bool ReaderGone(std::FILE* stream)
{
    // The error flag stays set after a failed write, so a stream without one costs no poll.
    if (!std::ferror(stream)) return false;
    pollfd end{::fileno(stream), POLLOUT, 0};
    // The zero timeout makes poll return at once. POLLERR tells a pipe without a reader from other
    // write failures, such as a full disk.
    return ::poll(&end, 1, 0) > 0 && (end.revents & POLLERR) != 0;
}

}  // namespace

void ClosedConsole::AfterFrame(TForm1&, RunStatus& run)
{
    if (ReaderGone(stderr)) {
        run.OutputFailed("cannot write the standard error: its reader has gone (a closed pipe)",
                         OutputEnd::ReaderGone);
    }
    if (ReaderGone(stdout)) {
        run.OutputFailed("cannot write the standard output: its reader has gone (a closed pipe)",
                         OutputEnd::ReaderGone);
    }
}

void GameOverNotice::AfterFrame(TForm1& form, RunStatus&)
{
    const bool over = form.Play.GameState == gsGameOverInit;
    // Only the change into this state calls back: over, over, not over, over gives two calls.
    if (over && !wasOver_) onGameOver_(form.Play.Score);
    wasOver_ = over;
}

void TitleNotice::AfterFrame(TForm1& form, RunStatus&)
{
    const int32_t state = form.Play.GameState;
    // Both title states count as one, so passing between them makes no new call.
    const int onTitle = state == gsTitleInit || state == gsTitle ? 1 : 0;
    if (onTitle != shown_) onTitle_(onTitle == 1);
    shown_ = onTitle;
}

void StopAtGameOver::AfterFrame(TForm1& form, RunStatus&)
{
    if (form.Play.GameState == gsGameOverInit) Application->StopNow();
}

void RunResult::Note(const TForm1& form, const RunStatus& run)
{
    outcome_.score = form.Play.Score;
    outcome_.highScore = form.Play.HighScore;
    // Once seen, game over stays set, while the other fields take the latest values.
    outcome_.gameOver = outcome_.gameOver || form.Play.GameState == gsGameOverInit;
    outcome_.frames = run.Frame();
}
