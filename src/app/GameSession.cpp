// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/GameSession.h"

#include "app/PlayerNote.h"
#include "cdx/StopSignals.h"
#include "game/uMainform.h"

// Fills process-wide state (platform configuration, sound, Application) before building the form;
// the destructor resets it around the form's end. Two sessions alive at once would overwrite each
// other's state.
GameSession::GameSession(SessionSetup setup)
{
    if (setup.levels) sound::SetPlayerLevels(*setup.levels);
    if (setup.catchStopSignals) cdx::CatchStopSignals();
    sound::ShowLibraryMessages(setup.platform.libraryMessages);
    cdx::Config() = std::move(setup.platform);
    if (setup.playerNotes) {
        // Installed before the form exists, so each call checks; a note without form or font is
        // dropped.
        cdx::Config().drawNote = [this](CDXSurface& picture, std::string_view note) {
            if (form_ && form_->SmallFont) DrawPlayerNote(picture, *form_->SmallFont, note);
        };
    }
    sound::Configure(setup.sound, setup.audioOut);
    Application = &application_;
    application_.OnCloseMessage = std::move(setup.onCloseMessage);
    form_ = std::make_unique<TForm1>(setup.seed);
    form_->Observer = setup.observer;
    application_.SetMainForm(form_.get());
}

GameSession::~GameSession()
{
    // The callback captures this session, so it goes before the form does.
    cdx::Config().drawNote = nullptr;
    application_.SetMainForm(nullptr);
    form_.reset();
    sound::Shutdown();
    cdx::ShutdownDisplay();
    cdx::Config() = {};
    Application = nullptr;
}
