// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The frame and the screens: the dispatch on the state, the title, a new game, the
// game-over screen, and the frame's bookkeeping after the screen (roll-up, high score,
// repair). The play frame itself is in PlayFrame.cpp.
#include "PlayStep.h"

#include <span>

#include "GameSteps.h"
#include "Random.h"

namespace step {
namespace {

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

void DrawLines(TPlayDraw& draw, std::span<const TitleLine> lines)
{
    for (const TitleLine& line : lines) {
        draw.Text(line.big ? TFont::Big : TFont::Small, 0, line.y, 650, line.text, 0);
    }
}

}  // namespace

void BeginFrame(TPlayState& s) { RampDifficulty(s.FrameCounter, s.EnemySpeed, s.SpawnUnit); }

void Frame(TPlayState& s, const TFrameIO& io)
{
    RunStateRoutine(s, io);
    // The panel shows the scores as they stood before this frame's roll-up.
    io.Draw.Hud(s.HighScore, s.DisplayedScore);
    io.Draw.Flip();
    AfterStateRoutine(s);
}

void RunStateRoutine(TPlayState& s, const TFrameIO& io)
{
    switch (s.GameState) {
        case gsTitleInit:
            StartTitle(s, io);
            break;
        case gsTitle:
            TitleFrame(s, io);
            break;
        case gsNewGame:
            NewGame(s, io);
            break;
        case gsPlaying:
            PlayFrame(s, io);
            break;
        case gsGameOverInit:
            StartGameOver(s, io);
            break;
        case gsGameOver:
            GameOverFrame(s, io);
            break;
        default:
            break;
    }
}

void AfterStateRoutine(TPlayState& s)
{
    if (s.DisplayedScore < s.Score) s.DisplayedScore += 10;
    if (s.DisplayedScore > s.HighScore) s.HighScore = s.DisplayedScore;
    if (s.DisplayedScore > s.NextRepairScore) {
        s.NextRepairScore += kRepairEvery;
        s.RepairBannerTimer = kRepairBannerFrames;
        if (s.DamageLevel > 1) {
            s.RepairBannerOn = true;
            s.DamageLevel -= 1;
        }
    }
}

void StartTitle(TPlayState& s, const TFrameIO& io)
{
    s.GameState = gsTitle;
    s.StarSpeed = kTitleStarSpeed;
    io.Events.StopSong(TSong::Game);
    io.Events.StartSong(TSong::Intro);
}

void TitleFrame(TPlayState& s, const TFrameIO& io)
{
    io.Draw.ClearPlayField();
    Starfield(s, io.Draw);
    DrawLines(io.Draw, kTitleHead);
    // The satellite undamaged and the gun pointing left, where play draws them.
    io.Draw.Sprite(TSheet::Satellite, 1, kSatelliteX, kSatelliteY);
    io.Draw.Sprite(TSheet::Gun, 0, kGunX, kGunY);
    DrawLines(io.Draw, kTitleBody);

    const TKeyPoll keys = io.Input.Poll();
    if (keys.Space == kpReleased) s.GameState = gsNewGame;
    // The title leaves on ESCAPE going down, not up.
    if (keys.Escape != kpUp) io.Events.CloseRequested();
}

void NewGame(TPlayState& s, const TFrameIO& io)
{
    s.GunDirection = 0;
    s.GunCounterClockwise = 0;
    s.HoldCounter = 0;
    s.GameState = gsPlaying;
    FreeListItems(s.Shots);
    FreeListItems(s.Enemies);
    FreeListItems(s.Explosions);
    // Three numbers of the stream, in this order: the first enemy's direction, its kind
    // (the enemy takes it), the frames until the next.
    const int32_t direction = Random() % kDirections;
    s.Enemies.push_back(std::make_unique<TEnemy>(kGameStart.EnemySpeed, direction));
    s.SpawnTimer = SpawnInterval(Random(), kGameStart.FirstSpawnUnit);
    s.DamageLevel = kGameStart.DamageLevel;
    s.StarSpeed = kGameStart.StarSpeed;
    s.SatelliteDestroyed = false;
    s.Score = 0;
    s.DisplayedScore = 0;
    s.FrameCounter = 0;
    s.EnemySpeed = kGameStart.EnemySpeed;
    s.Heat = 0;
    s.SpawnUnit = kGameStart.SpawnUnit;
    s.NextRepairScore = kGameStart.NextRepairScore;
    io.Events.StopSong(TSong::Intro);
    io.Events.StartSong(TSong::Game);
}

void StartGameOver(TPlayState& s, const TFrameIO& io)
{
    s.GameState = gsGameOver;
    s.GameOverTimer = kGameOverFrames;
    s.GameOverSpacingIndex = 0;
    s.GameOverStepDelay = kGameOverSpacingFrames;
    s.StarSpeed = kGameOverStarSpeed;
    io.Events.StopSong(TSong::Game);
}

void GameOverFrame(TPlayState& s, const TFrameIO& io)
{
    io.Draw.ClearPlayField();
    Starfield(s, io.Draw);
    if (s.GameOverTimer < kGameOverWordsBelow) {
        io.Draw.Text(TFont::Big, 0, 280, 650, "GAME OVER", GameOverSpacing[s.GameOverSpacingIndex]);
        s.GameOverStepDelay -= 1;
        if (s.GameOverStepDelay <= 0) {
            s.GameOverStepDelay = kGameOverSpacingFrames;
            s.GameOverSpacingIndex += 1;
            if (s.GameOverSpacingIndex > 19) s.GameOverSpacingIndex = 0;
        }
    }
    s.GameOverTimer -= 1;
    if (s.GameOverTimer <= 0) s.GameState = gsTitleInit;
    const TKeyPoll keys = io.Input.Poll();
    if (keys.Escape == kpReleased) s.GameState = gsTitleInit;
}

void SeedStars(TPlayState& s)
{
    for (TStar& star : s.Stars) {
        star.X = Random() % 601 - 300;
        star.Y = Random() % 601 - 300;
        star.Z = Random() % 500 + 50;
        star.Brightness = Random() % 56 + 200;
    }
}

void Starfield(TPlayState& s, TPlayDraw& draw)
{
    draw.Stars(s.Stars);
    for (TStar& star : s.Stars) {
        star.Z -= s.StarSpeed;
        if (star.Z <= 0) {
            // Replacements start far away and may be dim.
            star.X = Random() % 601 - 300;
            star.Y = Random() % 601 - 300;
            star.Z = Random() % 500 + 500;
            star.Brightness = Random() % 156 + 100;
        }
    }
}

}  // namespace step
