// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The main window: owns the display, the keyboard reader, every sheet and font, the
// starfield, the three object lists, the sound handles and every game variable.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Cdxbitmapfont.h"
#include "Common.h"
#include "cdx/CDXHPC.h"
#include "cdx/CDXInput.h"
#include "cdx/CDXScreen.h"
#include "cdx/CDXSprite.h"
#include "vcl/Forms.h"

struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;
class FrameObserver;

enum : int32_t {
    gsTitleInit = 0,
    gsTitle = 3,
    gsNewGame = 5,
    gsPlaying = 10,
    gsGameOverInit = 15,
    gsGameOver = 20,
};

struct TStar {
    int32_t X = 0;
    int32_t Y = 0;
    int32_t Z = 0;
    int32_t Brightness = 0;
};

inline constexpr int kStarCount = 500;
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
    // A frame's work between its timer and its observer: state routine, panel and HUD,
    // flip, score roll-up.
    void StepFrame();
    // The panel and the scores on it.
    void DrawHud();
    // Black under everything a state routine draws; the panel's strip is left to the
    // panel, which covers it opaque every frame.
    void ClearPlayField();
    void AfterStateRoutine();
    // Game states.
    void RunStateRoutine();
    void StartTitle();
    void NewGame();
    void StartGameOver();
    void TitleFrame();
    void GameOverFrame();
    void PlayFrame();
    // Parts of the play frame.
    void DrawSatellite(int32_t damageFrame, int32_t gunDirection);
    void GunControl();
    void ShotsPass();
    void EnemiesPass();
    void Spawner();
    void ExplosionsPass();
    void DrawGauge();
    void GameOverTest();
    void RepairBanner();
    // Starfield.
    void SeedStars();
    void DrawStarfield();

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
    std::array<TStar, kStarCount> Stars{};

    // Game variables.
    int32_t GameState = 0;
    int32_t GunDirection = 0;
    int32_t GunCounterClockwise = 0;
    int32_t HoldCounter = 0;
    std::vector<std::unique_ptr<TShot>> Shots;
    std::vector<std::unique_ptr<TEnemy>> Enemies;
    std::vector<std::unique_ptr<TExplo>> Explosions;
    int32_t SpawnTimer = 0;
    int32_t DamageLevel = 0;
    int32_t StarSpeed = 0;
    bool SatelliteDestroyed = false;
    int32_t FrameCounter = 0;
    float EnemySpeed = 0;
    int32_t DisplayedScore = 0;
    int32_t Score = 0;
    int32_t HighScore = 0;
    int32_t Heat = 0;
    int32_t SpawnUnit = 0;
    int32_t GameOverTimer = 0;
    int32_t GameOverSpacingIndex = 0;
    int32_t GameOverStepDelay = 0;
    int32_t NextRepairScore = 0;
    bool RepairBannerOn = false;
    int32_t RepairBannerTimer = 0;
    int32_t LastEnemyDirection = 0;
    FMUSIC_MODULE* IntroSong = nullptr;
    FMUSIC_MODULE* GameSong = nullptr;
    FSOUND_SAMPLE* MissileSample = nullptr;
    FSOUND_SAMPLE* BoomSample = nullptr;

    // Not the game's: the runner watching the loop (trace, recording, frame limit).
    FrameObserver* Observer = nullptr;

private:
    std::unique_ptr<CDXHPC> FrameTimer;
    // The high score as last saved (or read), and the last save's failure.
    int32_t savedHighScore_ = 0;
    std::string lastSaveError_;
    bool closeQueried_ = false;
};
