// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Verifier.h"

#include <memory>

#include "app/ScriptKeys.h"
#include "game/step/PlayStep.h"
#include "game/step/Random.h"

namespace scores {
namespace {

// The recorded keys as the game's one poll a screen sees them.
class RecordedInput final : public TPlayInput {
public:
    explicit RecordedInput(ScriptKeys& keys) : keys_(keys) {}
    TKeyPoll Poll() override
    {
        const bool space = keys_.IsDown(32);
        const bool escape = keys_.IsDown(27);
        const TKeyPoll poll{Phase(space, space_), Phase(escape, escape_)};
        space_ = space;
        escape_ = escape;
        return poll;
    }

private:
    static int32_t Phase(bool down, bool wasDown)
    {
        if (down) return wasDown ? kpHeld : kpPressed;
        return wasDown ? kpReleased : kpUp;
    }
    ScriptKeys& keys_;
    bool space_ = false;
    bool escape_ = false;
};

// No sound is heard; the player's leaving on the title is kept.
class CheckEvents final : public TPlayEvents {
public:
    void PlaySample(TSample) override {}
    void StartSong(TSong) override {}
    void StopSong(TSong) override {}
    void CloseRequested() override { closeAsked = true; }
    bool closeAsked = false;
};

// Feeds the recorded keys, counts game overs and stops at the wanted one (a negative
// `game` lists them all and stops only where the run does).
class VerifyWatcher {
public:
    VerifyWatcher(ScriptKeys& keys, int game, int64_t maxFrames)
        : keys_(keys), game_(game), maxFrames_(maxFrames)
    {
    }

    void BeforeFrame()
    {
        ++frame_;
        keys_.SetFrame(frame_);
    }

    void AfterFrame(const TPlayState& play)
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

    // The message step before the next frame: a close line ends the run after its frame.
    bool CloseBeforeNextFrame() { return keys_.TakeCloses(frame_ + 1) > 0; }

    void Stop() { stopped_ = true; }
    bool Stopped() const { return stopped_; }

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

// The game's frame loop without its window: the state as the game starts it, then one
// step a frame until the watcher or a close ends the run.
void Play(const InputScript& script, ScriptKeys& keys, VerifyWatcher& watcher)
{
    Randomize(script.seed.value_or(0));
    auto play = std::make_unique<TPlayState>();
    step::SeedStars(*play);
    TNoDraw draw;
    CheckEvents events;
    RecordedInput input(keys);
    const TFrameIO io{draw, events, input};
    bool lastFrame = false;
    while (!watcher.Stopped()) {
        if (watcher.CloseBeforeNextFrame()) lastFrame = true;
        step::BeginFrame(*play);
        watcher.BeforeFrame();
        step::Frame(*play, io);
        watcher.AfterFrame(*play);
        if (lastFrame) break;
        // The form's close is seen in the next message step, after which one frame runs.
        if (events.closeAsked) lastFrame = true;
    }
}

}  // namespace

Verification Verify(const InputScript& script, int game, int64_t maxFrames)
{
    ScriptKeys keys(script.events);
    VerifyWatcher watcher(keys, game, maxFrames);
    Play(script, keys, watcher);
    return watcher.Result();
}

std::vector<GameOverSeen> ListGameOvers(const InputScript& script, int64_t maxFrames)
{
    ScriptKeys keys(script.events);
    VerifyWatcher watcher(keys, -1, maxFrames);
    Play(script, keys, watcher);
    return watcher.Seen();
}

}  // namespace scores
