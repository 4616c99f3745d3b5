// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "vcl/Forms.h"

#include <algorithm>

#include "cdx/Platform.h"

// Turns a platform close request into a stop: the message step asks the main form, its close
// handler may refuse, and an accepted close posts a quit that raises the terminate flag.
TApplication* Application = nullptr;

void TForm::Close()
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose && Application != nullptr) Application->PostQuit(0);
}

void TApplication::ProcessMessages()
{
    for (cdx::PlatformEvent event : cdx::PumpEvents()) {
        switch (event) {
            case cdx::PlatformEvent::CloseRequested:
                if (OnCloseMessage) OnCloseMessage();
                if (mainForm_ != nullptr) mainForm_->Close();
                break;
        }
    }
    // Checked after the loop, so a close accepted above sets the flag in this same call.
    if (quitPosted_) Terminated = true;
}

void TApplication::PostQuit(int exitCode)
{
    ExitCode = std::max(ExitCode, exitCode);
    quitPosted_ = true;
}

void TApplication::Run()
{
    if (mainForm_ != nullptr) mainForm_->FormActivate();
}
