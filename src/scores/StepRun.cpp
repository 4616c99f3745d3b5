// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/StepRun.h"

#include <memory>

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

}  // namespace

void StepRecording(const InputScript& script, ScriptKeys& keys, StepWatch& watch)
{
    Randomize(script.seed.value_or(0));
    auto play = std::make_unique<TPlayState>();
    step::SeedStars(*play);
    TNoDraw draw;
    CheckEvents events;
    RecordedInput input(keys);
    const TFrameIO io{draw, events, input};
    int64_t frame = 0;
    bool lastFrame = false;
    while (!watch.Stopped()) {
        ++frame;
        // The message step before the frame: a close line ends the run after it.
        if (keys.TakeCloses(frame) > 0) lastFrame = true;
        step::BeginFrame(*play);
        keys.SetFrame(frame);
        watch.BeforeFrame();
        step::Frame(*play, io);
        watch.AfterFrame(*play);
        if (lastFrame) break;
        // The form's close is seen in the next message step, after which one frame runs.
        if (events.closeAsked) lastFrame = true;
    }
}

}  // namespace scores
