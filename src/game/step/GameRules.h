// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The rules of play, written once: the game moves its objects by them and the autopilot
// tries its plans by them, so the two can never disagree. Directions count 0 (left) to
// 7 clockwise; every coordinate is the top-left corner of an object's frame.
#include <cstdint>

inline constexpr int32_t kDirections = 8;

// The gun.
inline constexpr int32_t kShotHeat = 10;          // heat one shot adds
inline constexpr int32_t kMaxHeat = 120;          // a shot that would pass this is not fired
inline constexpr int32_t kHoldsPerReversal = 15;  // held polls past this reverse the gun

// The satellite takes damage levels 1 to 5; a crash at the last one wrecks it.
inline constexpr int32_t kLastDamageLevel = 5;

// Where the satellite and its gun are drawn.
inline constexpr int32_t kSatelliteX = 285;
inline constexpr int32_t kSatelliteY = 260;
inline constexpr int32_t kSatelliteSize = 80;
inline constexpr int32_t kGunX = 308;
inline constexpr int32_t kGunY = 283;

// Where a shot leaves the gun and where an enemy comes in, by direction.
inline constexpr int32_t ShotStartX[8] = {278, 278, 308, 338, 338, 338, 308, 278};
inline constexpr int32_t ShotStartY[8] = {283, 253, 253, 253, 283, 313, 313, 313};
inline constexpr float EnemyStartX[8] = {664, 664, 308, -64, -34, -44, 308, 664};
inline constexpr float EnemyStartY[8] = {283, 634, 634, 634, 283, -64, -64, -104};

// Signs of each direction's movement along x and y.
inline constexpr int kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
inline constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

// A smoke puff shows each of its six stages for four updates.
inline constexpr int32_t kPuffStageUpdates = 4;
inline constexpr int32_t kPuffLastStage = 5;
inline constexpr int32_t kPuffLife = kPuffStageUpdates * (kPuffLastStage + 1);

// The difficulty ramp: every so many frames enemies come faster.
inline constexpr int32_t kSpeedUpEvery = 500;
inline constexpr float kSpeedUpStep = 0.25f;
// And every so many frames they come more often, down to a least spawn unit.
inline constexpr int32_t kSpawnQuickensEvery = 150;
inline constexpr int32_t kSpawnUnitStep = 2;
inline constexpr int32_t kLeastSpawnUnit = 2;

constexpr bool InBox(int32_t px, int32_t py, int32_t left, int32_t top, int32_t width,
                     int32_t height)
{
    return left <= px && px < left + width && top <= py && py < top + height;
}

constexpr bool InSatellite(int32_t px, int32_t py)
{
    return InBox(px, py, kSatelliteX, kSatelliteY, kSatelliteSize, kSatelliteSize);
}

// A shot hits with the centre of its frame, inside a 30-pixel box of the enemy's
// 34-pixel frame.
constexpr bool ShotHitsEnemy(int32_t shotX, int32_t shotY, float enemyX, float enemyY)
{
    return InBox(shotX + 16, shotY + 16, static_cast<int32_t>(enemyX + 2),
                 static_cast<int32_t>(enemyY + 2), 30, 30);
}

// An enemy crashes when its upper-left or lower-right inner point reaches the satellite.
constexpr bool EnemyCrashes(float x, float y)
{
    return InSatellite(static_cast<int32_t>(x + 10), static_cast<int32_t>(y + 10)) ||
           InSatellite(static_cast<int32_t>(x + 24), static_cast<int32_t>(y + 24));
}

// A shot's coordinate moved by its speed: worked in double, truncated toward zero, so
// positions carry no fraction from one frame to the next.
constexpr int32_t ShotStep(int32_t coordinate, float speed, int sign)
{
    const double moved = sign < 0 ? static_cast<double>(coordinate) - static_cast<double>(speed)
                                  : static_cast<double>(coordinate) + static_cast<double>(speed);
    return static_cast<int32_t>(moved);
}

// One frame of a shot's flight; a direction outside 0 to 7 does not move.
constexpr void MoveShot(int32_t& x, int32_t& y, int32_t direction, float speed)
{
    if (direction < 0 || direction > 7) return;
    if (kStepX[direction] != 0) x = ShotStep(x, speed, kStepX[direction]);
    if (kStepY[direction] != 0) y = ShotStep(y, speed, kStepY[direction]);
}

// Shots keep speeding up even after they stop; the sum is made in double and kept as
// float, which settles just above the limit.
constexpr float AcceleratedShot(float speed)
{
    return speed < 10.0f ? static_cast<float>(static_cast<double>(speed) + 0.3) : speed;
}

// A frame's width past the left and top edges, the panel's edge on the right, the
// screen's bottom edge.
constexpr bool ShotOutside(int32_t x, int32_t y)
{
    return x < -34 || y < -34 || x > 650 || y > 600;
}

// One frame of an enemy's flight: fractional positions, in float.
constexpr void MoveEnemy(float& x, float& y, int32_t direction, float speed)
{
    if (direction < 0 || direction > 7) return;
    if (kStepX[direction] < 0) x = x - speed;
    if (kStepX[direction] > 0) x = x + speed;
    if (kStepY[direction] < 0) y = y - speed;
    if (kStepY[direction] > 0) y = y + speed;
}

constexpr bool EnemyOutside(float x, float y) { return x < -100 || x > 700 || y < -100 || y > 700; }
