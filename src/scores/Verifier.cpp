// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Verifier.h"

#include <memory>

#include "app/GameSession.h"
#include "app/ScriptKeys.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"

namespace scores {
namespace {

// Feeds the recorded keys, counts game overs and stops at the wanted one.
class VerifyWatcher : public FrameObserver {
public:
    VerifyWatcher(std::shared_ptr<ScriptKeys> keys, int game, int64_t maxFrames)
        : keys_(std::move(keys)), game_(game), maxFrames_(maxFrames)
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
        const TPlayState& play = form.Play;
        if (play.GameState == gsGameOverInit && lastState_ != gsGameOverInit) {
            if (gameOvers_++ == game_) {
                result_.outcome = Verification::Outcome::GameOver;
                result_.score = play.Score;
                result_.frames = frame_;
                Application->StopNow();
            }
        }
        lastState_ = play.GameState;
        if (frame_ >= maxFrames_) Application->StopNow();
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
    int64_t frame_ = 0;
    int gameOvers_ = 0;
    int32_t lastState_ = gsTitleInit;
    Verification result_;
};

}  // namespace

Verification Verify(const InputScript& script, int game, int64_t maxFrames)
{
    auto keys = std::make_shared<ScriptKeys>(script.events);
    VerifyWatcher watcher(keys, game, maxFrames);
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
