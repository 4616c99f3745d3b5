// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The autopilot's own model of the play area: the gun, the enemies and the shots, moved
// frame by frame by the rules the play frame follows, so that a plan of key presses can
// be tried out before it is made. Enemies not yet made are unknown; the model can add
// the ones the spawner may bring next, each weighed by its chance.
#include <array>
#include <cstdint>

#include "game/step/GameSteps.h"

struct TPlayState;

namespace pilot {

struct Gun {
    int32_t direction = 0;
    int32_t counterClockwise = 0;
    int32_t holdCounter = 0;
    int32_t heat = 0;
    bool keyWasDown = false;  // SPACE as the last poll saw it

    GunState State() { return {direction, counterClockwise, holdCounter, heat}; }
};

struct Enemy {
    float x = 0;
    float y = 0;
    float speed = 1;
    int32_t direction = 0;
    // 1 for an enemy in flight; for one the spawner may bring, its chance.
    float weight = 1;
    bool alive = true;
    // 0 for an enemy in flight; 1 for one the spawner may bring next, 2 for one it may
    // bring after that one is shot down, and so on.
    int32_t generation = 0;

    bool Real() const { return generation == 0; }
};

// Before any puff is left.
inline constexpr int32_t kNoPuff = -1000;

struct Shot {
    int32_t x = 0;
    int32_t y = 0;
    int32_t direction = 0;
    float speed = 1;
    bool spent = false;
    int32_t lastPuff = kNoPuff;  // model frame of the newest smoke puff
    int32_t lastTest = 0;        // once spent: the last model frame in which it still hits
};

// A list of fixed room, cheap to copy for every plan tried; what does not fit is left out
// of the model (the game itself never gets near the room).
template <class T, int Room>
class SmallList {
public:
    void Add(const T& item)
    {
        if (count_ < Room) items_[count_++] = item;
    }
    void Erase(int index)
    {
        for (int i = index + 1; i < count_; ++i) items_[i - 1] = items_[i];
        --count_;
    }
    void Clear() { count_ = 0; }
    int Size() const { return count_; }
    T& operator[](int index) { return items_[index]; }
    const T& operator[](int index) const { return items_[index]; }
    T* begin() { return items_.data(); }
    T* end() { return items_.data() + count_; }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + count_; }

private:
    std::array<T, Room> items_{};
    int count_ = 0;
};

// What one model frame brought, weighed by chance.
struct FrameEvents {
    float kills = 0;
    float crashes = 0;
    bool fired = false;
};

struct World {
    Gun gun;
    // Enemies by the direction they travel: a shot only ever meets those of one of them.
    std::array<SmallList<Enemy, 16>, 8> enemies;
    SmallList<Shot, 40> shots;
    int32_t spawnTimer = 0;
    int32_t frameCounter = 0;
    int32_t lastEnemyDirection = 0;
    int32_t damageLevel = 1;
    float enemySpeed = 1;
    int32_t spawnUnit = 0;
    bool destroyed = false;
    // How many generations of the enemies the spawner may bring to add, each with its
    // chance: the next one, the one after it is shot down, ...
    int32_t spawnGenerations = 0;

    // The play area as it stands before the frame about to run, which is model frame 0;
    // `keyWasDown` is SPACE as the game's last poll saw it.
    static World Snapshot(const TPlayState& play, bool keyWasDown);

    // Runs model frame `frame` with SPACE down or up: gun control, shots, enemies and the
    // spawner, in the order of the play frame.
    FrameEvents Step(int32_t frame, bool spaceDown);

    // No enemy left that a shot or a crash could still change.
    bool Quiet() const;

private:
    void GunControl(bool spaceDown, FrameEvents& events);
    void ShotsPass(int32_t frame, FrameEvents& events);
    void EnemiesPass(FrameEvents& events, bool& listEmpty);
    void Spawner(bool listEmpty);
    void AddPossibleEnemies(int32_t except, float weight, int32_t generation);

    bool spawnAdded_ = false;
    // Possible enemies shot down this frame, each making way for the one after it.
    SmallList<Enemy, 8> shotPossible_;
};

// The gun direction that faces an enemy travelling in `direction`.
inline int32_t Facing(int32_t direction) { return (direction + 4) & 7; }

}  // namespace pilot
