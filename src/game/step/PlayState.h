// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The play state: every number the game keeps and its three object lists, in one value.
// The main window holds one and the step moves it; the trace, the score server's check
// and the soak read it. The field names are the trace's keys.
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "Common.h"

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

struct TPlayState {
    int32_t GameState = gsTitleInit;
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
    std::array<TStar, kStarCount> Stars{};
};

// What a new game starts from. The gun, the lists, the score and the wreck start at zero,
// empty and false; the stars, the last enemy's direction and the banner go on as they
// were.
struct TGameStart {
    int32_t DamageLevel = 1;
    int32_t StarSpeed = 4;
    float EnemySpeed = 1.0f;  // the first enemy's too
    int32_t SpawnUnit = 100;
    int32_t NextRepairScore = 5000;
    // The first enemy's direction is a random number modulo 8; the next comes one to five
    // times this many frames after the start.
    int32_t FirstSpawnUnit = 25;
};
inline constexpr TGameStart kGameStart{};

// The stars move toward the player this fast on each screen.
inline constexpr int32_t kTitleStarSpeed = 1;
inline constexpr int32_t kGameOverStarSpeed = 2;

// The game-over screen: how long it stays, when its words show, how fast they breathe.
inline constexpr int32_t kGameOverFrames = 250;
inline constexpr int32_t kGameOverWordsBelow = 220;
inline constexpr int32_t kGameOverSpacingFrames = 3;

// A repair is granted every so many points shown, and its banner shows this long.
inline constexpr int32_t kRepairEvery = 5000;
inline constexpr int32_t kRepairBannerFrames = 40;
