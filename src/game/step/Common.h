// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The things that fly: shots with their smoke trails, enemies, explosions. Each Update
// moves its object a frame and draws it where the picture has always shown it.
#include <cstdint>
#include <memory>
#include <vector>

#include "GameRules.h"

class TPlayDraw;

// Destroys every item of a list, first to last, and leaves it empty.
template <class T>
void FreeListItems(std::vector<std::unique_ptr<T>>& list)
{
    while (!list.empty()) {
        list.front().reset();
        list.erase(list.begin());
    }
}

// One smoke puff behind a shot.
class TSmokeTrail {
public:
    TSmokeTrail(int32_t x, int32_t y);
    void Update(TPlayDraw& draw);

    int32_t X;
    int32_t Y;
    int32_t Step = 0;
    int32_t Timer = kPuffStageUpdates;
    bool Done = false;
};

class TShot {
public:
    explicit TShot(int32_t direction);
    ~TShot();
    void Update(TPlayDraw& draw);

    int32_t X;
    int32_t Y;
    int32_t Direction;
    float Speed = 1.0f;
    bool Done = false;
    bool Spent = false;
    std::vector<std::unique_ptr<TSmokeTrail>> Trail;
};

class TEnemy {
public:
    TEnemy(float speed, int32_t direction);
    void Update(TPlayDraw& draw);

    float X = 0;
    float Y = 0;
    int32_t Direction;
    float Speed;
    bool Done = false;
    int32_t Kind = 0;
    int32_t Step = 0;
    int32_t Timer = 4;
};

class TExplo {
public:
    TExplo(int32_t x, int32_t y, int32_t delay);
    void Update(TPlayDraw& draw);

    int32_t X;
    int32_t Y;
    bool Done = false;
    int32_t Timer = 3;
    int32_t Frame = 0;
    int32_t Delay;
};

// Sheet frames of the smoke puffs' stages and of the enemies' kinds (four each).
inline constexpr int32_t TrailFrames[6] = {16, 17, 18, 19, 20, 21};
inline constexpr int32_t EnemyFrames[12] = {5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
