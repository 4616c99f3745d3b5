// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/InputObservers.h"

#include "app/Autopilot.h"
#include "app/Recorder.h"
#include "game/uMainform.h"

// Connects key sources and the key recorder to the frame loop: before a frame the script or pilot
// settles its keys and the recording samples them, and recorder errors go to the run's status.
void ScriptFeed::AddScriptedEvents(int64_t nextFrame, std::vector<cdx::PlatformEvent>& events)
{
    for (int n = keys_->TakeCloses(nextFrame); n > 0; --n) {
        events.push_back(cdx::PlatformEvent::CloseRequested);
    }
}

void PilotFeed::BeforeFrame(TForm1& form, RunStatus&) { pilot_->Decide(form.Play); }

std::unique_ptr<KeyRecording> KeyRecording::Open(const std::string& path, uint32_t seed,
                                                 std::string& error, bool keepText)
{
    auto recorder = std::make_unique<Recorder>(path, seed, keepText);
    if (!recorder->Error().empty()) {
        error = recorder->Error();
        return nullptr;
    }
    // The constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<KeyRecording>(new KeyRecording(std::move(recorder)));
}

KeyRecording::KeyRecording(std::unique_ptr<Recorder> recorder) : recorder_(std::move(recorder)) {}
// Defaulted here because deleting the recorder needs the complete type, which the header only
// declares.
KeyRecording::~KeyRecording() = default;

const std::string& KeyRecording::Text() const { return recorder_->Text(); }

void KeyRecording::BeforeFrame(TForm1&, RunStatus& run)
{
    // The keys as the game is about to poll them: the session's source, or the window's.
    auto& keys = cdx::Config().keys;
    // Must come after the feed's own BeforeFrame, or the sample holds the keys of the frame
    // before.
    recorder_->SampleKeys(run.Frame(), keys ? *keys : cdx::LiveKeys());
}

void KeyRecording::AfterFrame(TForm1&, RunStatus& run) { Report(run); }

void KeyRecording::Report(RunStatus& run) const
{
    // A reader that has gone takes precedence over a recording cut short; any other error counts
    // as Failed. AfterFrame passes the error on even when empty.
    run.OutputFailed(recorder_->Error(), recorder_->ReaderGone() ? OutputEnd::ReaderGone
                                         : recorder_->CutShort() ? OutputEnd::CutShort
                                                                 : OutputEnd::Failed);
}

void KeyRecording::CloseMessage(int64_t nextFrame) { recorder_->Close(nextFrame); }

void KeyRecording::Finish(bool, RunStatus& run)
{
    if (!recorder_->Finish()) Report(run);
}
