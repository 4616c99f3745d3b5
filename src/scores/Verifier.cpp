// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Verifier.h"

#include "scores/CheckEnd.h"
#include "scores/StepRun.h"

namespace scores {
namespace {

// Counts game overs and stops at the wanted one (a negative `game` lists them all and
// stops only where the run does), or as soon as the spent keys leave the game waiting on
// the title.
class VerifyWatcher final : public StepWatch {
public:
    VerifyWatcher(int game, int64_t maxFrames, int64_t lastKeyFrame)
        : game_(game), maxFrames_(maxFrames), lastKeyFrame_(lastKeyFrame)
    {
    }

    void BeforeFrame() override { ++frame_; }

    void AfterFrame(const TPlayState& play) override
    {
        if (play.GameState == gsGameOverInit && lastState_ != gsGameOverInit) {
            seen_.push_back({play.Score, frame_});
            if (gameOvers_++ == game_) {
                result_.outcome = Verification::Outcome::GameOver;
                result_.score = play.Score;
                result_.frames = frame_;
                Stop();
            }
        }
        const bool waits = TitleWaitsForEver({frame_, lastState_, play.GameState}, lastKeyFrame_);
        lastState_ = play.GameState;
        if (frame_ >= maxFrames_ || waits) Stop();
    }

    void Stop() { stopped_ = true; }
    bool Stopped() const override { return stopped_; }

    Verification Result() const
    {
        Verification result = result_;
        if (result.outcome != Verification::Outcome::GameOver) result.frames = frame_;
        result.gameOvers = gameOvers_;
        return result;
    }
    const std::vector<GameOverSeen>& Seen() const { return seen_; }

private:
    int game_;
    int64_t maxFrames_;
    int64_t lastKeyFrame_;
    int64_t frame_ = 0;
    int gameOvers_ = 0;
    int32_t lastState_ = gsTitleInit;
    bool stopped_ = false;
    Verification result_;
    std::vector<GameOverSeen> seen_;
};

}  // namespace

Verification Verify(const InputScript& script, int game, int64_t maxFrames)
{
    ScriptKeys keys(script.events);
    VerifyWatcher watcher(game, maxFrames, LastKeyFrame(script));
    StepRecording(script, keys, watcher);
    return watcher.Result();
}

std::vector<GameOverSeen> ListGameOvers(const InputScript& script, int64_t maxFrames)
{
    ScriptKeys keys(script.events);
    VerifyWatcher watcher(-1, maxFrames, LastKeyFrame(script));
    StepRecording(script, keys, watcher);
    return watcher.Seen();
}

}  // namespace scores
