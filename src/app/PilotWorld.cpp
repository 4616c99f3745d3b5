// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/PilotWorld.h"

#include <algorithm>

#include "game/step/GameRules.h"
#include "game/step/GameSteps.h"
#include "game/step/PlayState.h"

namespace pilot {

namespace {

// Updates a puff of stage `step` with `timer` left still takes before it ends.
int32_t PuffUpdatesLeft(const TSmokeTrail& puff)
{
    if (puff.Done) return 0;
    return puff.Timer + kPuffStageUpdates * (kPuffLastStage - puff.Step);
}

}  // namespace

World World::Snapshot(const TPlayState& play, bool keyWasDown)
{
    World world;
    world.gun = {play.GunDirection, play.GunCounterClockwise, play.HoldCounter, play.Heat,
                 keyWasDown};
    for (const auto& enemy : play.Enemies) {
        if (enemy->Done) continue;
        world.enemies[enemy->Direction & 7].Add(
            {enemy->X, enemy->Y, enemy->Speed, enemy->Direction, 1, true, 0});
    }
    for (const auto& shot : play.Shots) {
        if (shot->Done) continue;
        Shot s{shot->X, shot->Y, shot->Direction, shot->Speed, shot->Spent, -1, 0};
        if (shot->Spent) {
            // It hits until the frame that clears its newest puff away.
            s.lastTest = shot->Trail.empty() ? 0 : PuffUpdatesLeft(*shot->Trail.back());
        }
        world.shots.Add(s);
    }
    world.spawnTimer = play.SpawnTimer;
    world.frameCounter = play.FrameCounter;
    world.lastEnemyDirection = play.LastEnemyDirection;
    world.damageLevel = play.DamageLevel;
    world.enemySpeed = play.EnemySpeed;
    world.spawnUnit = play.SpawnUnit;
    world.destroyed = play.SatelliteDestroyed;
    return world;
}

FrameEvents World::Step(int32_t frame, bool spaceDown)
{
    FrameEvents events;
    if (frame > 0) {
        // The frame loop's ramp, as it runs before every later frame.
        RampDifficulty(frameCounter, enemySpeed, spawnUnit);
    }
    GunControl(spaceDown, events);
    ShotsPass(frame, events);
    bool listEmpty = false;
    EnemiesPass(events, listEmpty);
    Spawner(listEmpty);
    return events;
}

bool World::Quiet() const
{
    if (spawnGenerations > 0 && !spawnAdded_ && !destroyed) return false;
    for (const auto& line : enemies) {
        for (const Enemy& enemy : line) {
            if (enemy.alive) return false;
        }
    }
    return true;
}

void World::GunControl(bool spaceDown, FrameEvents& events)
{
    const SpaceKey space{.held = spaceDown && gun.keyWasDown,
                         .released = !spaceDown && gun.keyWasDown};
    gun.keyWasDown = spaceDown;
    const GunTurn turn = StepGun(gun.State(), space, destroyed);
    if (turn.fired) {
        const int32_t d = turn.shotDirection;
        shots.Add({ShotStartX[d], ShotStartY[d], d, 1.0f, false, kNoPuff, 0});
        events.fired = true;
    }
}

void World::ShotsPass(int32_t frame, FrameEvents& events)
{
    // A stopped shot still hits until the frame that clears its newest puff away.
    auto stop = [frame](Shot& shot) {
        shot.spent = true;
        shot.lastTest = std::max(frame, shot.lastPuff + kPuffLife);
    };
    for (int i = shots.Size() - 1; i >= 0; --i) {
        Shot& shot = shots[i];
        if (shot.spent && frame > shot.lastTest) {
            shots.Erase(i);
            continue;
        }
        // Away from the satellite a shot only ever meets enemies flying at it head on.
        for (Enemy& enemy : enemies[Facing(shot.direction)]) {
            if (!enemy.alive) continue;
            if (ShotHitsEnemy(shot.x, shot.y, enemy.x, enemy.y)) {
                enemy.alive = false;
                events.kills += enemy.weight;
                if (!enemy.Real()) shotPossible_.Add(enemy);
                // Only one of the possible enemies will come, so none of them stops a shot.
                if (enemy.Real() && !shot.spent) stop(shot);
            }
        }
        if (shot.spent) continue;
        MoveShot(shot.x, shot.y, shot.direction, shot.speed);
        shot.speed = AcceleratedShot(shot.speed);
        if (ShotOutside(shot.x, shot.y)) {
            stop(shot);
        } else {
            shot.lastPuff = frame;
        }
    }
}

void World::EnemiesPass(FrameEvents& events, bool& listEmpty)
{
    listEmpty = true;
    for (auto& line : enemies) {
        for (int i = line.Size() - 1; i >= 0; --i) {
            Enemy& enemy = line[i];
            if (!enemy.alive) {
                line.Erase(i);
                continue;
            }
            if (enemy.Real()) listEmpty = false;
            if (!destroyed && EnemyCrashes(enemy.x, enemy.y)) {
                enemy.alive = false;
                events.crashes += enemy.weight;
                if (enemy.Real()) TakeCrash(damageLevel, destroyed);
                continue;
            }
            MoveEnemy(enemy.x, enemy.y, enemy.direction, enemy.speed);
            if (EnemyOutside(enemy.x, enemy.y)) {
                enemy.alive = false;
            }
        }
    }
}

void World::Spawner(bool listEmpty)
{
    const bool due = SpawnDue(spawnTimer, listEmpty, destroyed);
    if (destroyed || spawnGenerations == 0) return;
    if (!spawnAdded_ && due) {
        spawnAdded_ = true;
        AddPossibleEnemies(lastEnemyDirection, 1.0f, 1);
    }
    // A possible enemy shot down while no real one is left brings the next at once.
    for (const Enemy& shot : shotPossible_) {
        if (listEmpty && shot.generation < spawnGenerations) {
            AddPossibleEnemies(shot.direction, shot.weight, shot.generation + 1);
        }
    }
    shotPossible_.Clear();
}

void World::AddPossibleEnemies(int32_t except, float weight, int32_t generation)
{
    // Any direction the spawner may choose after the last one's, all equally likely.
    const float chance = weight / static_cast<float>(kSpawnChoices);
    for (int32_t d = 0; d < kDirections; ++d) {
        if (!MayComeFrom(d, except)) continue;
        enemies[d].Add({EnemyStartX[d], EnemyStartY[d], enemySpeed, d, chance, true, generation});
    }
}

}  // namespace pilot
