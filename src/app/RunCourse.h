// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The observers of a run's course: where it stops, when a game ends, and what came of it.
#include <cstdint>
#include <functional>

#include "app/RunObserver.h"

// Stops the run once frame `limit` has run (at the start, for 0). The program's own limit
// (--frames) ends the run as a close does, so a new best is saved; a host that plays
// games of its own (a verifier, a tool) only stops, and leaves the settings file alone.
class FrameLimit : public RunObserver {
public:
    enum class AtLimit { Stop, Close };
    explicit FrameLimit(int64_t limit, AtLimit atLimit = AtLimit::Stop)
        : limit_(limit), atLimit_(atLimit)
    {
    }
    void AfterHighScoreRead(TForm1& form, RunStatus&) override;
    void AfterFrame(TForm1& form, RunStatus& run) override;

private:
    void End(TForm1& form) const;

    int64_t limit_;
    AtLimit atLimit_;
};

// Ends the run, as a closed pipe of any output does, once a line to the standard output
// or error could not be written because their reader has gone (`korvald ... | head`).
class ClosedConsole : public RunObserver {
public:
    void AfterFrame(TForm1&, RunStatus& run) override;
};

// Calls `onGameOver` with the game's final score in the frame a game ends, once its last
// frame has been drawn (the score a score server checks the recording against).
class GameOverNotice : public RunObserver {
public:
    explicit GameOverNotice(std::function<void(int32_t)> onGameOver)
        : onGameOver_(std::move(onGameOver))
    {
    }
    void AfterFrame(TForm1& form, RunStatus&) override;

private:
    std::function<void(int32_t)> onGameOver_;
    bool wasOver_ = false;
};

// Tells when the title comes up and when it gives way to a game (the page plays its
// attract loop only on an idle title).
class TitleNotice : public RunObserver {
public:
    explicit TitleNotice(std::function<void(bool)> onTitle) : onTitle_(std::move(onTitle)) {}
    void AfterFrame(TForm1& form, RunStatus&) override;

private:
    std::function<void(bool)> onTitle_;
    int shown_ = -1;  // not yet told
};

// Stops the run in the frame the first game ends.
class StopAtGameOver : public RunObserver {
public:
    void AfterFrame(TForm1& form, RunStatus&) override;
};

// What came of a run: the score shown last, the high score, whether a game ended, and
// how many frames ran.
struct RunOutcome {
    int32_t score = 0;
    int32_t highScore = 0;
    bool gameOver = false;
    int64_t frames = 0;
};

class RunResult : public RunObserver {
public:
    const RunOutcome& Outcome() const { return outcome_; }

    void AfterHighScoreRead(TForm1& form, RunStatus& run) override { Note(form, run); }
    void AfterFrame(TForm1& form, RunStatus& run) override { Note(form, run); }

private:
    void Note(const TForm1& form, const RunStatus& run);
    RunOutcome outcome_;
};
