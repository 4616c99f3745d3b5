// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The main window: owns the display, the keyboard reader, every sheet and font, the
// sound handles, and the play state the step moves (the stars are part of it).
#include <cstdint>
#include <memory>
#include <string>

#include "Cdxbitmapfont.h"
#include "FormFaces.h"
#include "cdx/CDXHPC.h"
#include "cdx/CDXInput.h"
#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "game/step/PlayState.h"
#include "vcl/Forms.h"

struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;
class FrameObserver;

inline constexpr const char* kSettingsFile = "./Korvald.ini";

std::string FormatScore(int32_t value);

class TForm1 : public TForm {
public:
    // Seeds the generator with `seed` (the clock in whole seconds unless the command line
    // chose one) and loads everything; failures are reported and end the program before
    // the game starts.
    explicit TForm1(uint32_t seed);
    ~TForm1() override;

    void FormActivate() override;
    void FormCloseQuery(bool& canClose) override;

    // Start-up and the settings file.
    // Loads every sheet and font; the failures are reported in one list when asked.
    void LoadAssets(bool reportFailures = true);
    void LoadSounds();
    void ReadHighScore();
    void SaveHighScore();
    void SaveSettledHighScore();
    void SaveAfterClose();
    // The last save of the high score failed (and said so).
    bool LastSaveFailed() const { return !lastSaveError_.empty(); }
    // The frame loop's own steps. A frame is a call of its own, never folded into the
    // loop: a browser's first compiler keeps a loop that has not returned in its slow
    // first form, and only a function that returns is compiled again, optimised.
    [[gnu::noinline]] void RunFrame();
    // A frame's work between its timer and its observer: the step, drawn with the kit.
    void StepFrame();
    // The step's routines one at a time, with the form's faces (its tests call them so).
    void RunStateRoutine();
    void StartTitle();
    void NewGame();
    void StartGameOver();
    void TitleFrame();
    void GameOverFrame();
    void PlayFrame();
    void AfterStateRoutine();
    void SeedStars();
    void DrawStarfield();
    // The panel and the scores on it.
    void DrawHud();
    // Black under everything a state routine draws; the panel's strip is left to the
    // panel, which covers it opaque every frame.
    void ClearPlayField();
    // What the step talks to in this window: the kit, the sound calls, the keyboard.
    const TFrameIO& FrameIO() const { return frameIO_; }

    // Shell objects, in the order they are made.
    CDXSurface* BackSurface = nullptr;
    std::unique_ptr<CDXScreen> Display;
    std::unique_ptr<CDXInput> Input;
    std::unique_ptr<CDXSprite> SatelliteSprite;
    std::unique_ptr<CDXSprite> GunSprite;
    std::unique_ptr<CDXSprite> EnemySprite;
    std::unique_ptr<CDXSprite> ExploSprite;
    std::unique_ptr<CDXSprite> GaugeSprite;
    std::unique_ptr<CDXSprite> PanelSprite;
    std::unique_ptr<CDXBitmapFont> SmallFont;
    std::unique_ptr<CDXBitmapFont> BigFont;
    std::unique_ptr<CDXSprite> BannerSprite;

    // The game's variables and its object lists: what the step moves.
    TPlayState Play;
    // The sounds.
    FMUSIC_MODULE* IntroSong = nullptr;
    FMUSIC_MODULE* GameSong = nullptr;
    FSOUND_SAMPLE* MissileSample = nullptr;
    FSOUND_SAMPLE* BoomSample = nullptr;

    // Not the game's: the runner watching the loop (trace, recording, frame limit).
    FrameObserver* Observer = nullptr;

private:
    TKitDraw kitDraw_{*this};
    TFormEvents events_{*this};
    TFormInput input_{*this};
    TFrameIO frameIO_{kitDraw_, events_, input_};
    std::unique_ptr<CDXHPC> FrameTimer;
    // The high score as last saved (or read), and the last save's failure.
    int32_t savedHighScore_ = 0;
    std::string lastSaveError_;
    bool closeQueried_ = false;
};
