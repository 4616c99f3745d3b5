// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/OutputObservers.h"

#include "app/PictureHash.h"
#include "app/Trace.h"
#include "cdx/CDXSurface.h"
#include "game/uMainform.h"
#include "sound/SoundSystem.h"

// Writes a run's trace, screenshots and rendered sound, with one observer for each. AfterFrame
// does the work of a frame and Finish settles what is left at the end. Problems met on the way go
// to the run through OutputFailed, while a trace file that cannot be made is told to the caller of
// Open.
std::unique_ptr<TraceWriter> TraceWriter::Open(const std::string& path, std::string& error)
{
    auto file = io::OutputFile::Create(path, false, error);
    if (!file) return nullptr;
    return std::unique_ptr<TraceWriter>(new TraceWriter(std::move(file)));
}

void TraceWriter::Write(TForm1& form, RunStatus& run)
{
    if (file_->Failed()) return;
    const CDXSurface* picture = form.Display ? form.Display->BackBuffer() : nullptr;
    // With no picture the hash is that of zero pixels, so the line still has one.
    const uint64_t hash = picture ? HashPixels(picture->Pixels()) : HashPixels({});
    line_.clear();
    AppendTraceLine(line_, run.Frame(), form, run.Cues(), hash);
    line_ += '\n';
    if (!file_->Append(line_)) {
        run.OutputFailed(*file_);
    }
}

void TraceWriter::Finish(bool, RunStatus& run)
{
    if (!file_->Close()) run.OutputFailed(*file_);
}

void FrameShots::AfterFrame(TForm1& form, RunStatus& run)
{
    for (const ShotRequest& shot : shots_) {
        if (shot.frame == run.Frame()) {
            run.OutputFailed(cdx::SavePng(*form.Display->BackBuffer(), shot.path));
        }
    }
}

void FrameShots::Finish(bool started, RunStatus& run)
{
    // A start that failed has said so already.
    if (!started) return;
    for (const ShotRequest& shot : shots_) {
        // Earlier frames had their turn in AfterFrame; a shot of frame 500 is reported when the
        // run ends at 300.
        if (shot.frame > run.Frame()) {
            run.OutputFailed("no screenshot " + shot.path + ": the run ended at frame " +
                             std::to_string(run.Frame()) + ", before frame " +
                             std::to_string(shot.frame));
        }
    }
}

void SoundRender::AfterFrame(TForm1&, RunStatus& run)
{
    // Rendered before the error is asked for, so a failure shows in its own frame.
    sound::RenderFrame();
    run.OutputFailed(sound::OutputError());
}

void SoundRender::Finish(bool, RunStatus& run) { run.OutputFailed(sound::OutputError()); }
