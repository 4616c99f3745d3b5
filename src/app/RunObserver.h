// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A run of the game is watched by a list of small observers, each with one concern
// (keys from a script, the pilot, the recording, the trace, screenshots, the sound's
// render, the frame limit, the result). The game sees one FrameObserver, the list, which
// numbers the frames and hands each moment to every observer in the order they were
// added.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cdx/Platform.h"
#include "game/FrameObserver.h"
#include "io/OutputFile.h"
#include "sound/SoundSystem.h"

struct SessionSetup;

// How an output failed.
enum class OutputEnd {
    Failed,      // the run goes on and ends with exit 1
    ReaderGone,  // a closed pipe: the consumer has gone, so the run ends as a close does
    CutShort,    // a stop signal gave up on a stalled reader: said, and the stop's status
};

// What the observers of one run share.
class RunStatus {
public:
    // The frame being run or just run: 0 until the first frame starts.
    int64_t Frame() const { return frame_; }
    // The sound calls of the frame just run (or of the start, before frame 1).
    const std::vector<sound::Cue>& Cues() const { return cues_; }

    // An output failed: said once on stderr as it happens; see OutputEnd for what follows.
    void OutputFailed(const std::string& error, OutputEnd end = OutputEnd::Failed);
    // The same for a file of the run, from how its write failed.
    void OutputFailed(const io::OutputFile& file);
    bool OutputsWhole() const { return failed_ == 0; }
    // An output's reader has gone: the next message step closes the game.
    bool EndRequested() const { return endRequested_; }

private:
    friend class ObservedRun;
    int64_t frame_ = 0;
    std::vector<sound::Cue> cues_;
    std::vector<std::string> reported_;
    int failed_ = 0;
    bool endRequested_ = false;
    bool endSent_ = false;
};

class RunObserver {
public:
    virtual ~RunObserver() = default;
    // The high score has been read; the banner is next. Frame 0.
    virtual void AfterHighScoreRead(TForm1&, RunStatus&) {}
    // Frame Frame() is about to poll the keys.
    virtual void BeforeFrame(TForm1&, RunStatus&) {}
    // Frame Frame() is drawn, scored and shown.
    virtual void AfterFrame(TForm1&, RunStatus&) {}
    // The message step before frame `nextFrame` asks for scripted events (close commands).
    virtual void AddScriptedEvents(int64_t /*nextFrame*/, std::vector<cdx::PlatformEvent>&) {}
    // The message step before frame `nextFrame` handled a close request.
    virtual void CloseMessage(int64_t /*nextFrame*/) {}
    // The session has closed (the sound's file is complete); `started` is false when
    // the start failed and said so.
    virtual void Finish(bool /*started*/, RunStatus&) {}
};

// The one FrameObserver of a run: the list of its observers.
class ObservedRun : public FrameObserver {
public:
    // Observers are called in the order they are added.
    template <class T, class... Args>
    T& Add(Args&&... args)
    {
        auto observer = std::make_unique<T>(std::forward<Args>(args)...);
        T& added = *observer;
        observers_.push_back(std::move(observer));
        return added;
    }
    void Add(std::unique_ptr<RunObserver> observer) { observers_.push_back(std::move(observer)); }

    // Makes the session's frame loop, message step and close messages come here.
    void Attach(SessionSetup& setup);

    // Once the session is over: every observer finishes its outputs. True when every
    // output of the run is whole.
    bool Finish(bool started);

    const RunStatus& Status() const { return status_; }
    RunStatus& Status() { return status_; }

    void AfterHighScoreRead(TForm1& form) override;
    void BeforeFrame(TForm1& form) override;
    void AfterFrame(TForm1& form) override;

private:
    std::vector<cdx::PlatformEvent> ScriptedEvents();
    void CloseMessage();

    RunStatus status_;
    std::vector<std::unique_ptr<RunObserver>> observers_;
};
