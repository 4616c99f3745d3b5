// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The observers that write a run's outputs: the trace, screenshots of chosen frames and
// the sound rendered to a file.
#include <memory>
#include <string>
#include <vector>

#include "app/Options.h"
#include "app/RunObserver.h"
#include "io/OutputFile.h"

// One JSON line per frame (and one for the start, frame 0), each whole or not at all.
class TraceWriter : public RunObserver {
public:
    // Null, with `error` saying why, when the file cannot be made.
    static std::unique_ptr<TraceWriter> Open(const std::string& path, std::string& error);

    void AfterHighScoreRead(TForm1& form, RunStatus& run) override { Write(form, run); }
    void AfterFrame(TForm1& form, RunStatus& run) override { Write(form, run); }
    void Finish(bool started, RunStatus& run) override;

private:
    explicit TraceWriter(std::unique_ptr<io::OutputFile> file) : file_(std::move(file)) {}
    void Write(TForm1& form, RunStatus& run);

    std::unique_ptr<io::OutputFile> file_;
    std::string line_;  // kept from frame to frame, so its room is made once
};

// Saves the picture of chosen frames as PNG; a frame the run never reached is a failed
// output too.
class FrameShots : public RunObserver {
public:
    explicit FrameShots(std::vector<ShotRequest> shots) : shots_(std::move(shots)) {}

    void AfterFrame(TForm1& form, RunStatus& run) override;
    void Finish(bool started, RunStatus& run) override;

private:
    std::vector<ShotRequest> shots_;
};

// Renders each frame's 20 ms of sound into the offline output's WAV file.
class SoundRender : public RunObserver {
public:
    void AfterFrame(TForm1& form, RunStatus& run) override;
    void Finish(bool started, RunStatus& run) override;
};
