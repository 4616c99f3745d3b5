// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/RunObserver.h"

#include <algorithm>
#include <cstdio>

#include "app/GameSession.h"

// Passes each moment of a run to the observers in list order and keeps the status they share. The
// frame number and the cues are updated before the first observer is called, so all of them read
// the same frame. A lost reader only sets endRequested_, which ScriptedEvents turns into a single
// close request. Attach has to come before the session takes the setup, and Finish after the
// session is over.
void RunStatus::OutputFailed(const std::string& error, OutputEnd end)
{
    if (error.empty()) return;
    // Comes before the duplicate check, so an error already reported as a plain failure can still
    // end the run.
    if (end == OutputEnd::ReaderGone) endRequested_ = true;
    if (std::find(reported_.begin(), reported_.end(), error) != reported_.end()) return;
    reported_.push_back(error);
    if (end != OutputEnd::CutShort) ++failed_;
    std::fprintf(stderr, "korvald: %s\n", error.c_str());
}

void RunStatus::OutputFailed(const io::OutputFile& file)
{
    OutputFailed(file.Error(), file.ReaderGone() ? OutputEnd::ReaderGone
                               : file.CutShort() ? OutputEnd::CutShort
                                                 : OutputEnd::Failed);
}

void ObservedRun::Attach(SessionSetup& setup)
{
    // The setup holds bare pointers to this object, which must stay in place until the session is
    // gone.
    setup.observer = this;
    setup.platform.scriptedEvents = [this] { return ScriptedEvents(); };
    setup.onCloseMessage = [this] { CloseMessage(); };
}

bool ObservedRun::Finish(bool started)
{
    for (auto& observer : observers_) observer->Finish(started, status_);
    return status_.OutputsWhole();
}

void ObservedRun::AfterHighScoreRead(TForm1& form)
{
    // Taken whether or not anyone reads them, so the log never grows.
    status_.cues_ = sound::TakeCues();
    for (auto& observer : observers_) observer->AfterHighScoreRead(form, status_);
}

void ObservedRun::BeforeFrame(TForm1& form)
{
    ++status_.frame_;
    for (auto& observer : observers_) observer->BeforeFrame(form, status_);
}

void ObservedRun::AfterFrame(TForm1& form)
{
    status_.cues_ = sound::TakeCues();
    for (auto& observer : observers_) observer->AfterFrame(form, status_);
}

std::vector<cdx::PlatformEvent> ObservedRun::ScriptedEvents()
{
    std::vector<cdx::PlatformEvent> events;
    // BeforeFrame has not counted up yet: with frame_ at 4, these are the events for frame 5.
    for (auto& observer : observers_) observer->AddScriptedEvents(status_.frame_ + 1, events);
    if (status_.endRequested_ && !status_.endSent_) {
        status_.endSent_ = true;
        events.push_back(cdx::PlatformEvent::CloseRequested);
    }
    return events;
}

void ObservedRun::CloseMessage()
{
    for (auto& observer : observers_) observer->CloseMessage(status_.frame_ + 1);
}
