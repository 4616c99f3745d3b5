// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The steps that move the game, written once: the play frame and the frame loop take
// them, and so does the autopilot's model of the play area when it tries a plan, so a
// rule changed here changes both alike. A step moves only the numbers it is handed;
// drawing, sounds, new objects and random numbers stay with the caller, so the model can
// take the same steps without touching any of them.
#include <cstdint>

#include "GameRules.h"

// --- The gun ---------------------------------------------------------------------------

// The gun's four numbers, wherever they are kept.
struct GunState {
    int32_t& direction;         // 0 (left) to 7, clockwise
    int32_t& counterClockwise;  // the sense a shot steps the gun in: 1 against the clock
    int32_t& holdCounter;       // held polls since the last reversal or shot
    int32_t& heat;
};

// SPACE as one poll saw it.
struct SpaceKey {
    bool held = false;      // down on this poll and on the one before
    bool released = false;  // went up since the poll before
};

// A release fires while one more shot's heat still fits under the limit.
constexpr bool GunCanFire(int32_t heat) { return heat + kShotHeat <= kMaxHeat; }

// What one frame of gun control did.
struct GunTurn {
    bool fired = false;
    int32_t shotDirection = 0;  // the way the gun faced when it fired, before it stepped
};

// One frame of gun control, three branches of which one runs. A held key counts toward
// reversing the sense the gun steps in, and a held gun does not cool. A release fires
// when the gun is cool enough, then steps the gun; a release that does not fire leaves
// the hold count as it was. Otherwise the gun cools by one. A wrecked satellite neither
// holds nor fires, so its gun only cools.
constexpr GunTurn StepGun(GunState gun, SpaceKey space, bool destroyed)
{
    if (space.held && !destroyed) {
        gun.holdCounter += 1;
        if (gun.holdCounter > kHoldsPerReversal) {
            gun.holdCounter = 0;
            gun.counterClockwise = gun.counterClockwise == 0 ? 1 : 0;
        }
        return {};
    }
    if (GunCanFire(gun.heat) && space.released && !destroyed) {
        const GunTurn turn{true, gun.direction};
        gun.heat += kShotHeat;
        gun.holdCounter = 0;
        if (gun.counterClockwise != 0) {
            gun.direction -= 1;
            if (gun.direction == -1) gun.direction = 7;
        } else {
            gun.direction += 1;
            if (gun.direction == 8) gun.direction = 0;
        }
        return turn;
    }
    if (gun.heat > 0) gun.heat -= 1;
    return {};
}

// --- Damage ----------------------------------------------------------------------------

enum class CrashResult { Damaged, Wrecked };

// An enemy crashed into the satellite: one more level of damage, or, at the last level,
// the wreck.
constexpr CrashResult TakeCrash(int32_t& damageLevel, bool& destroyed)
{
    if (damageLevel < kLastDamageLevel) {
        damageLevel += 1;
        return CrashResult::Damaged;
    }
    destroyed = true;
    return CrashResult::Wrecked;
}

// --- The spawner -----------------------------------------------------------------------

// Counts the spawn timer down by a frame; true when an enemy comes now: the timer has run
// out or no enemy is left, and the satellite still stands. The timer goes on counting
// below zero after the wreck.
constexpr bool SpawnDue(int32_t& spawnTimer, bool noEnemyLeft, bool destroyed)
{
    spawnTimer -= 1;
    return (spawnTimer <= 0 || noEnemyLeft) && !destroyed;
}

// No two enemies of the spawner come one after the other from the same direction.
constexpr bool MayComeFrom(int32_t direction, int32_t lastDirection)
{
    return direction != lastDirection;
}

// The directions an enemy may come from after one from `lastDirection`, all equally likely.
inline constexpr int32_t kSpawnChoices = kDirections - 1;

// The next enemy's direction: numbers from `draw`, taken modulo 8, until one may come.
template <class Draw>
int32_t ChooseEnemyDirection(int32_t lastDirection, Draw&& draw)
{
    int32_t direction;
    do {
        direction = draw() % kDirections;
    } while (!MayComeFrom(direction, lastDirection));
    return direction;
}

// The frames until the next enemy, from a random number: one to five spawn units.
constexpr int32_t SpawnInterval(int32_t randomNumber, int32_t spawnUnit)
{
    return (randomNumber % 5 + 1) * spawnUnit;
}

// --- The difficulty ramp ---------------------------------------------------------------

// One frame of the ramp, before the frame runs: enemies come faster every so many frames,
// and more often until the spawn unit is down to its least.
constexpr void RampDifficulty(int32_t& frameCounter, float& enemySpeed, int32_t& spawnUnit)
{
    frameCounter += 1;
    if (frameCounter % kSpeedUpEvery == 0) enemySpeed += kSpeedUpStep;
    if (frameCounter % kSpawnQuickensEvery == 0 && spawnUnit > kLeastSpawnUnit) {
        spawnUnit -= kSpawnUnitStep;
    }
}
