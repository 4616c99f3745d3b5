// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Verifier.h"

#include "scores/StepRun.h"

namespace scores {
namespace {

// Counts game overs and stops at the wanted one (a negative `game` lists them all and
// stops only where the run does).
class VerifyWatcher final : public StepWatch {
public:
    VerifyWatcher(ScriptKeys& keys, int game, int64_t maxFrames)
        : keys_(keys), game_(game), maxFrames_(maxFrames)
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
        // Past the last line, a title that polled the keys as they now stay is never left.
        if (frame_ > keys_.LastFrame() && lastState_ == gsTitle && play.GameState == gsTitle) {
            Stop();
        }
        lastState_ = play.GameState;
        if (frame_ >= maxFrames_) Stop();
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
    ScriptKeys& keys_;
    int game_;
    int64_t maxFrames_;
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
    VerifyWatcher watcher(keys, game, maxFrames);
    StepRecording(script, keys, watcher);
    return watcher.Result();
}

std::vector<GameOverSeen> ListGameOvers(const InputScript& script, int64_t maxFrames)
{
    ScriptKeys keys(script.events);
    VerifyWatcher watcher(keys, -1, maxFrames);
    StepRecording(script, keys, watcher);
    return watcher.Seen();
}

}  // namespace scores
