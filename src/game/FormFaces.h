// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The main window's answers to the step: its draws made with the kit on the back buffer,
// its sounds through the sound calls, its key polls from the keyboard reader.
#include "game/step/PlayFaces.h"

class TForm1;

class TKitDraw final : public TPlayDraw {
public:
    explicit TKitDraw(TForm1& form) : form_(form) {}
    void ClearPlayField() override;
    void Stars(std::span<const TStar> stars) override;
    void Sprite(TSheet sheet, int32_t frame, int32_t x, int32_t y) override;
    void Text(TFont font, int32_t x, int32_t y, int32_t span, std::string_view text,
              int32_t letterSpacing) override;
    void Gauge(int32_t heat) override;
    void Hud(int32_t highScore, int32_t shownScore) override;
    void Flip() override;

private:
    TForm1& form_;
};

class TFormEvents final : public TPlayEvents {
public:
    explicit TFormEvents(TForm1& form) : form_(form) {}
    void PlaySample(TSample sample) override;
    void StartSong(TSong song) override;
    void StopSong(TSong song) override;
    void CloseRequested() override;

private:
    TForm1& form_;
};

class TFormInput final : public TPlayInput {
public:
    explicit TFormInput(TForm1& form) : form_(form) {}
    TKeyPoll Poll() override;

private:
    TForm1& form_;
};
