#include "app/PilotWorld.h"

#include <algorithm>

#include "game/uMainform.h"

namespace pilot {

namespace {

constexpr int32_t kShotHeat = 10;
constexpr int32_t kMaxHeat = 120;
constexpr int32_t kHoldsPerReversal = 15;
// A puff lives 24 updates; its shot still hits in the frame that clears it away.
constexpr int32_t kPuffLife = 24;

bool InBox(int32_t px, int32_t py, int32_t left, int32_t top, int32_t width, int32_t height)
{
    return left <= px && px < left + width && top <= py && py < top + height;
}

bool InSatellite(int32_t px, int32_t py) { return InBox(px, py, 285, 260, 80, 80); }

// Shot coordinates move in double and are cut back to whole pixels.
int32_t ShotStep(int32_t coordinate, float speed, int sign)
{
    return static_cast<int32_t>(static_cast<double>(coordinate) +
                                sign * static_cast<double>(speed));
}

// Signs of a heading's movement along x and y.
constexpr int kStepX[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
constexpr int kStepY[8] = {0, -1, -1, -1, 0, 1, 1, 1};

void MoveShot(Shot& shot)
{
    const int d = shot.direction;
    if (kStepX[d] != 0) shot.x = ShotStep(shot.x, shot.speed, kStepX[d]);
    if (kStepY[d] != 0) shot.y = ShotStep(shot.y, shot.speed, kStepY[d]);
}

void MoveEnemy(Enemy& enemy)
{
    const int d = enemy.direction;
    if (kStepX[d] < 0) enemy.x = enemy.x - enemy.speed;
    if (kStepX[d] > 0) enemy.x = enemy.x + enemy.speed;
    if (kStepY[d] < 0) enemy.y = enemy.y - enemy.speed;
    if (kStepY[d] > 0) enemy.y = enemy.y + enemy.speed;
}

bool Crashes(const Enemy& enemy)
{
    return InSatellite(static_cast<int32_t>(enemy.x + 10), static_cast<int32_t>(enemy.y + 10)) ||
           InSatellite(static_cast<int32_t>(enemy.x + 24), static_cast<int32_t>(enemy.y + 24));
}

// Updates a puff of stage `step` with `timer` left still takes before it ends.
int32_t PuffUpdatesLeft(const TSmokeTrail& puff)
{
    if (puff.Done) return 0;
    return puff.Timer + 4 * (5 - puff.Step);
}

}  // namespace

World World::Snapshot(const TForm1& form, bool keyWasDown)
{
    World world;
    world.gun = {form.GunDirection, form.GunCounterClockwise, form.HoldCounter, form.Heat,
                 keyWasDown};
    for (const auto& enemy : form.Enemies) {
        if (enemy->Done) continue;
        world.enemies[enemy->Direction & 7].Add(
            {enemy->X, enemy->Y, enemy->Speed, enemy->Direction, 1, true, 0});
    }
    for (const auto& shot : form.Shots) {
        if (shot->Done) continue;
        Shot s{shot->X, shot->Y, shot->Direction, shot->Speed, shot->Spent, -1, 0};
        if (shot->Spent) {
            // It hits until the frame that clears its newest puff away.
            s.lastTest = shot->Trail.empty() ? 0 : PuffUpdatesLeft(*shot->Trail.back());
        }
        world.shots.Add(s);
    }
    world.spawnTimer = form.SpawnTimer;
    world.frameCounter = form.FrameCounter;
    world.lastEnemyDirection = form.LastEnemyDirection;
    world.damageLevel = form.DamageLevel;
    world.enemySpeed = form.EnemySpeed;
    world.destroyed = form.SatelliteDestroyed;
    return world;
}

FrameEvents World::Step(int32_t frame, bool spaceDown)
{
    FrameEvents events;
    if (frame > 0) {
        // The frame loop's ramp, as it runs before every later frame.
        frameCounter += 1;
        if (frameCounter % 500 == 0) enemySpeed += 0.25f;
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
    const bool held = spaceDown && gun.keyWasDown;
    const bool released = !spaceDown && gun.keyWasDown;
    gun.keyWasDown = spaceDown;
    if (held && !destroyed) {
        gun.holdCounter += 1;
        if (gun.holdCounter > kHoldsPerReversal) {
            gun.holdCounter = 0;
            gun.counterClockwise = gun.counterClockwise == 0 ? 1 : 0;
        }
    } else if (gun.heat + kShotHeat <= kMaxHeat && released && !destroyed) {
        gun.heat += kShotHeat;
        const int32_t d = gun.direction;
        shots.Add({ShotStartX[d], ShotStartY[d], d, 1.0f, false, kNoPuff, 0});
        gun.holdCounter = 0;
        gun.direction = (gun.direction + (gun.counterClockwise != 0 ? 7 : 1)) & 7;
        events.fired = true;
    } else if (gun.heat > 0) {
        gun.heat -= 1;
    }
}

void World::ShotsPass(int32_t frame, FrameEvents& events)
{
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
        const int32_t hitX = shot.x + 16;
        const int32_t hitY = shot.y + 16;
        for (Enemy& enemy : enemies[Facing(shot.direction)]) {
            if (!enemy.alive) continue;
            if (InBox(hitX, hitY, static_cast<int32_t>(enemy.x + 2),
                      static_cast<int32_t>(enemy.y + 2), 30, 30)) {
                enemy.alive = false;
                events.kills += enemy.weight;
                if (!enemy.Real()) shotPossible_.Add(enemy);
                // Only one of the possible enemies will come, so none of them stops a shot.
                if (enemy.Real() && !shot.spent) stop(shot);
            }
        }
        if (shot.spent) continue;
        MoveShot(shot);
        if (shot.speed < 10.0f) {
            shot.speed = static_cast<float>(static_cast<double>(shot.speed) + 0.3);
        }
        if (shot.x < -34 || shot.y < -34 || shot.x > 650 || shot.y > 600) {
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
            if (!destroyed && Crashes(enemy)) {
                enemy.alive = false;
                events.crashes += enemy.weight;
                if (enemy.Real()) {
                    if (damageLevel < 5)
                        damageLevel += 1;
                    else
                        destroyed = true;
                }
                continue;
            }
            MoveEnemy(enemy);
            if (enemy.x < -100 || enemy.x > 700 || enemy.y < -100 || enemy.y > 700) {
                enemy.alive = false;
            }
        }
    }
}

void World::Spawner(bool listEmpty)
{
    spawnTimer -= 1;
    if (destroyed || spawnGenerations == 0) return;
    if (!spawnAdded_ && (spawnTimer <= 0 || listEmpty)) {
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
    // Any direction but the last one's, all equally likely.
    for (int32_t d = 0; d < 8; ++d) {
        if (d == except) continue;
        enemies[d].Add(
            {EnemyStartX[d], EnemyStartY[d], enemySpeed, d, weight / 7.0f, true, generation});
    }
}

}  // namespace pilot
