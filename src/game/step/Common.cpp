// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Common.h"

#include "PlayFaces.h"
#include "Random.h"

namespace {

// Walks a list from its last entry to its first: finished items are destroyed and
// dropped, the others advance one frame. Going backwards means an erase never skips one.
template <class T>
void WalkList(std::vector<std::unique_ptr<T>>& list, TPlayDraw& draw)
{
    for (auto i = static_cast<std::ptrdiff_t>(list.size()) - 1; i >= 0; --i) {
        if (list[i]->Done) {
            list[i].reset();
            list.erase(list.begin() + i);
        } else {
            list[i]->Update(draw);
        }
    }
}

}  // namespace

// --- Smoke puffs -------------------------------------------------------------------------

TSmokeTrail::TSmokeTrail(int32_t x, int32_t y) : X(x), Y(y) {}

void TSmokeTrail::Update(TPlayDraw& draw)
{
    --Timer;
    if (Timer <= 0) {
        Timer = kPuffStageUpdates;
        ++Step;
        if (Step > kPuffLastStage) Done = true;
    }
    if (!Done) draw.Sprite(TSheet::Gun, TrailFrames[Step], X, Y);
}

// --- Shots -------------------------------------------------------------------------------

TShot::TShot(int32_t direction)
    : X(ShotStartX[direction]), Y(ShotStartY[direction]), Direction(direction)
{
}

TShot::~TShot() { FreeListItems(Trail); }

void TShot::Update(TPlayDraw& draw)
{
    if (!Spent) MoveShot(X, Y, Direction, Speed);
    Speed = AcceleratedShot(Speed);

    if (ShotOutside(X, Y)) {
        Spent = true;
    } else if (!Spent) {
        Trail.push_back(std::make_unique<TSmokeTrail>(X, Y));
    }

    // Newest puffs are drawn first, so older smoke lies over newer.
    WalkList(Trail, draw);

    if (Spent && Trail.empty()) Done = true;

    // Drawn after its puffs, on top of the trail; a stopped shot vanishes at once.
    if (!Spent && !Done) draw.Sprite(TSheet::Gun, Direction + 8, X, Y);
}

// --- Enemies -----------------------------------------------------------------------------

TEnemy::TEnemy(float speed, int32_t direction) : Direction(direction), Speed(speed)
{
    Done = false;
    Kind = Random() % 3;
    Step = 0;
    Timer = 4;
    X = EnemyStartX[direction];
    Y = EnemyStartY[direction];
}

void TEnemy::Update(TPlayDraw& draw)
{
    if (Done) return;

    MoveEnemy(X, Y, Direction, Speed);

    --Timer;
    if (Timer <= 0) {
        Timer = 4;
        ++Step;
        if (Step > 3) Step = 0;
    }

    draw.Sprite(TSheet::Enemy, EnemyFrames[Kind * 4 + Step], static_cast<int32_t>(X),
                static_cast<int32_t>(Y));

    // Tested after drawing: an enemy is drawn once more in the frame it leaves.
    if (EnemyOutside(X, Y)) Done = true;
}

// --- Explosions --------------------------------------------------------------------------

TExplo::TExplo(int32_t x, int32_t y, int32_t delay) : X(x), Y(y), Delay(delay) {}

void TExplo::Update(TPlayDraw& draw)
{
    // Delay keeps falling below zero; only whether it is still positive matters.
    --Delay;
    if (Delay > 0) return;

    --Timer;
    if (Timer <= 0) {
        Timer = 3;
        ++Frame;
        if (Frame > 14) Done = true;
    }
    if (!Done) draw.Sprite(TSheet::Explo, Frame, X, Y);
}
