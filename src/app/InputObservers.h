// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The observers on the keys' side of a run: keys played from an input script, keys the
// pilot decides, and the recording of whatever keys the game polled.
#include <memory>
#include <string>
#include <vector>

#include "app/RunObserver.h"
#include "app/ScriptKeys.h"

class Autopilot;
class Recorder;

// Plays an input script (a recording too): moves its keys on before each frame and
// hands out its close commands in the message step of their frame. The session takes
// Keys() as its key source.
class ScriptFeed : public RunObserver {
public:
    explicit ScriptFeed(std::vector<ScriptEvent> events)
        : keys_(std::make_shared<ScriptKeys>(std::move(events)))
    {
    }
    const std::shared_ptr<ScriptKeys>& Keys() const { return keys_; }

    void BeforeFrame(TForm1&, RunStatus& run) override { keys_->SetFrame(run.Frame()); }
    void AddScriptedEvents(int64_t nextFrame, std::vector<cdx::PlatformEvent>& events) override;

private:
    std::shared_ptr<ScriptKeys> keys_;
};

// Lets the pilot decide its keys before each frame; the session takes the pilot as its
// key source.
class PilotFeed : public RunObserver {
public:
    explicit PilotFeed(std::shared_ptr<Autopilot> pilot) : pilot_(std::move(pilot)) {}
    void BeforeFrame(TForm1& form, RunStatus&) override;

private:
    std::shared_ptr<Autopilot> pilot_;
};

// Writes the seed and every change of the keys the game polls as an input script.
class KeyRecording : public RunObserver {
public:
    // Null, with `error` saying why, when the file cannot be made. No file when `path` is
    // empty; the text is kept as well when `keepText`.
    static std::unique_ptr<KeyRecording> Open(const std::string& path, uint32_t seed,
                                              std::string& error, bool keepText = false);
    ~KeyRecording() override;

    // The recording so far, as the file has it (with `keepText`).
    const std::string& Text() const;

    void BeforeFrame(TForm1&, RunStatus& run) override;
    void AfterFrame(TForm1&, RunStatus& run) override;
    void CloseMessage(int64_t nextFrame) override;
    void Finish(bool started, RunStatus& run) override;

private:
    explicit KeyRecording(std::unique_ptr<Recorder> recorder);
    void Report(RunStatus& run) const;
    std::unique_ptr<Recorder> recorder_;
};
