// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the runner sees of the frame loop: the moment the high score has been read, the
// start of each frame, and the end of each frame (after roll-up, high score and repair).
class TForm1;

class FrameObserver {
public:
    virtual ~FrameObserver() = default;
    virtual void AfterHighScoreRead(TForm1& form) = 0;
    virtual void BeforeFrame(TForm1& form) = 0;
    virtual void AfterFrame(TForm1& form) = 0;
};
