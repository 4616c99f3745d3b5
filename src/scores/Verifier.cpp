// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Verifier.h"

#include <memory>

#include "app/GameSession.h"
#include "app/ScriptKeys.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"
#include "scores/CheckEnd.h"

namespace scores {
namespace {

// Feeds the recorded keys, counts game overs and stops at the wanted one, or as soon as
// the spent keys leave the game waiting on the title.
class VerifyWatcher : public FrameObserver {
public:
    VerifyWatcher(std::shared_ptr<ScriptKeys> keys, int game, int64_t maxFrames,
                  int64_t lastKeyFrame)
        : keys_(std::move(keys)), game_(game), maxFrames_(maxFrames), lastKeyFrame_(lastKeyFrame)
    {
    }

    void AfterHighScoreRead(TForm1&) override {}

    void BeforeFrame(TForm1&) override
    {
        ++frame_;
        keys_->SetFrame(frame_);
    }

    void AfterFrame(TForm1& form) override
    {
        if (form.GameState == gsGameOverInit && lastState_ != gsGameOverInit) {
            if (gameOvers_++ == game_) {
                result_.outcome = Verification::Outcome::GameOver;
                result_.score = form.Score;
                result_.frames = frame_;
                Application->StopNow();
            }
        }
        const bool waits = TitleWaitsForEver({frame_, lastState_, form.GameState}, lastKeyFrame_);
        lastState_ = form.GameState;
        if (frame_ >= maxFrames_ || waits) Application->StopNow();
    }

    // A close line ends the run where the player closed it: no game over after that.
    std::vector<cdx::PlatformEvent> ScriptedEvents()
    {
        if (keys_->TakeCloses(frame_ + 1) > 0) Application->StopNow();
        return {};
    }

    Verification Result() const
    {
        Verification result = result_;
        if (result.outcome != Verification::Outcome::GameOver) result.frames = frame_;
        result.gameOvers = gameOvers_;
        return result;
    }

private:
    std::shared_ptr<ScriptKeys> keys_;
    int game_;
    int64_t maxFrames_;
    int64_t lastKeyFrame_;
    int64_t frame_ = 0;
    int gameOvers_ = 0;
    int32_t lastState_ = gsTitleInit;
    Verification result_;
};

}  // namespace

Verification Verify(const InputScript& script, int game, int64_t maxFrames)
{
    auto keys = std::make_shared<ScriptKeys>(script.events);
    VerifyWatcher watcher(keys, game, maxFrames, LastKeyFrame(script));
    SessionSetup setup;
    setup.platform.keys = keys;
    setup.platform.scriptedEvents = [&watcher] { return watcher.ScriptedEvents(); };
    setup.seed = script.seed.value_or(0);
    setup.observer = &watcher;
    {
        GameSession session(std::move(setup));
        if (!session.Started()) return {Verification::Outcome::StartFailed, 0, 0, 0};
        session.Run();
    }
    return watcher.Result();
}

}  // namespace scores
