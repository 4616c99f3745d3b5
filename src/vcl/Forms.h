// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The little the game needs of an application framework: one main form with an
// activation and a close-query handler, a message step and a terminate flag.
#include <functional>
#include <memory>

class TForm {
public:
    virtual ~TForm() = default;
    // Runs once, when the main window is first activated.
    virtual void FormActivate() {}
    // Runs whenever the window is asked to close; leaving canClose true lets it close.
    virtual void FormCloseQuery(bool& canClose) { (void)canClose; }
    // Asks the window to close: runs FormCloseQuery and, if it may close, posts the
    // application's quit request.
    void Close();

    int ClientWidth = 0;
    int ClientHeight = 0;
};

class TApplication {
public:
    // Handles every pending message: platform events (a close of the window runs the
    // main form's Close), and a posted quit request, which sets Terminated.
    void ProcessMessages();
    // The quit request: takes effect at the next ProcessMessages.
    void PostQuit(int exitCode);
    // Stops at once, without a quit request (the runner's --frames limit).
    void StopNow() { Terminated = true; }

    void SetMainForm(TForm* form) { mainForm_ = form; }
    TForm* MainForm() const { return mainForm_; }
    // Activates the main form; returns once the form's handler returns.
    void Run();

    // Called with every close request the message step handles, before the form's
    // Close runs (the runner records it).
    std::function<void()> OnCloseMessage;

    bool Terminated = false;
    // Highest exit code posted; a failed start-up posts a non-zero one.
    int ExitCode = 0;

private:
    TForm* mainForm_ = nullptr;
    bool quitPosted_ = false;
};

extern TApplication* Application;
