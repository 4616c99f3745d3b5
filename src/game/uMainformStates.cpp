// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The state machine: the three one-frame entry states, the title and game-over
// screens, and the dispatch the frame loop calls.
#include <span>

#include "game/step/GameSteps.h"
#include "game/step/Random.h"
#include "sound/Fmod.h"
#include "uMainform.h"

namespace {

void PlayLooping(FMUSIC_MODULE* song)
{
    FMUSIC_SetMasterVolume(song, 127);
    FMUSIC_SetLooping(song, true);
    FMUSIC_PlaySong(song);
}

// Letter spacings "GAME OVER" breathes through, three frames each.
constexpr int32_t GameOverSpacing[20] = {0,  1, 2, 3, 4, 5, 6, 7, 8, 9,
                                         10, 9, 8, 7, 6, 5, 4, 3, 2, 1};

struct TitleLine {
    bool big;
    int y;
    const char* text;
};

constexpr TitleLine kTitleHead[] = {
    {true, 100, "KORVALD"},
    {false, 140, "A contribution to the TELMARA"},
    {false, 154, "Programming, graphics and sound: the Korvald team"},
};

constexpr TitleLine kTitleBody[] = {
    {false, 360, "Press SPACE to begin or press ESCAPE to quit"},
    {false, 420, "INSTRUCTIONS:"},
    {false, 436, "Press SPACE to fire and move the satellite gun, or press and hold"},
    {false, 448, "SPACE to change the guns rotation between clockwise and anti-clockwise."},
    {false, 470, "Destroy the incoming enemies before they crash in to your satellite."},
    {false, 482, "Beware not to overheat your satellite gun!"},
    {false, 500, "Repair bonus at every 5000 points"},
};

}  // namespace

void TForm1::RunStateRoutine()
{
    switch (Play.GameState) {
        case gsTitleInit:
            StartTitle();
            break;
        case gsTitle:
            TitleFrame();
            break;
        case gsNewGame:
            NewGame();
            break;
        case gsPlaying:
            PlayFrame();
            break;
        case gsGameOverInit:
            StartGameOver();
            break;
        case gsGameOver:
            GameOverFrame();
            break;
        default:
            break;
    }
}

void TForm1::StartTitle()
{
    Play.GameState = gsTitle;
    Play.StarSpeed = kTitleStarSpeed;
    FMUSIC_StopSong(GameSong);
    PlayLooping(IntroSong);
}

void TForm1::NewGame()
{
    Play.GunDirection = 0;
    Play.GunCounterClockwise = 0;
    Play.HoldCounter = 0;
    Play.GameState = gsPlaying;
    FreeListItems(Play.Shots);
    FreeListItems(Play.Enemies);
    FreeListItems(Play.Explosions);
    const int32_t direction = Random() % 8;
    Play.Enemies.push_back(std::make_unique<TEnemy>(kGameStart.EnemySpeed, direction));
    Play.SpawnTimer = SpawnInterval(Random(), kGameStart.FirstSpawnUnit);
    Play.DamageLevel = kGameStart.DamageLevel;
    Play.StarSpeed = kGameStart.StarSpeed;
    Play.SatelliteDestroyed = false;
    Play.Score = 0;
    Play.DisplayedScore = 0;
    Play.FrameCounter = 0;
    Play.EnemySpeed = kGameStart.EnemySpeed;
    Play.Heat = 0;
    Play.SpawnUnit = kGameStart.SpawnUnit;
    Play.NextRepairScore = kGameStart.NextRepairScore;
    FMUSIC_StopSong(IntroSong);
    PlayLooping(GameSong);
}

void TForm1::StartGameOver()
{
    Play.GameState = gsGameOver;
    Play.GameOverTimer = kGameOverFrames;
    Play.GameOverSpacingIndex = 0;
    Play.GameOverStepDelay = kGameOverSpacingFrames;
    Play.StarSpeed = kGameOverStarSpeed;
    FMUSIC_StopSong(GameSong);
}

void TForm1::TitleFrame()
{
    ClearPlayField();
    DrawStarfield();
    auto drawLines = [this](std::span<const TitleLine> lines) {
        for (const TitleLine& line : lines) {
            CDXBitmapFont& font = line.big ? *BigFont : *SmallFont;
            font.DrawText(BackSurface, 0, line.y, 650, line.text);
        }
    };
    drawLines(kTitleHead);
    // The satellite undamaged and the gun pointing left, where play draws them.
    DrawSatellite(1, 0);
    drawLines(kTitleBody);

    Input->ReadDevices();
    if (Input->KeyState(kKeySpace) == ksReleased) Play.GameState = gsNewGame;
    // The title leaves on ESCAPE going down, not up.
    if (Input->KeyState(kKeyEscape) != ksUp) Close();
}

void TForm1::GameOverFrame()
{
    ClearPlayField();
    DrawStarfield();
    if (Play.GameOverTimer < 220) {
        BigFont->LetterSpacing = GameOverSpacing[Play.GameOverSpacingIndex];
        BigFont->DrawText(BackSurface, 0, 280, 650, "GAME OVER");
        BigFont->LetterSpacing = 0;
        Play.GameOverStepDelay -= 1;
        if (Play.GameOverStepDelay <= 0) {
            Play.GameOverStepDelay = kGameOverSpacingFrames;
            Play.GameOverSpacingIndex += 1;
            if (Play.GameOverSpacingIndex > 19) Play.GameOverSpacingIndex = 0;
        }
    }
    Play.GameOverTimer -= 1;
    if (Play.GameOverTimer <= 0) Play.GameState = gsTitleInit;
    Input->ReadDevices();
    if (Input->KeyState(kKeyEscape) == ksReleased) Play.GameState = gsTitleInit;
}
