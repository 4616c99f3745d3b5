// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The play frame: satellite and gun, the one key, the three object lists, the spawner,
// the heat gauge, the end of the game and the repair banner.
#include "GameRules.h"
#include "GameSteps.h"
#include "PlayStep.h"
#include "Random.h"

namespace step {
namespace {

// The 64-pixel explosion centred on the 34-pixel enemy.
std::unique_ptr<TExplo> ExplosionAt(const TEnemy& enemy)
{
    return std::make_unique<TExplo>(static_cast<int32_t>(enemy.X - 15),
                                    static_cast<int32_t>(enemy.Y - 15), 0);
}

void GunControl(TPlayState& s, const TFrameIO& io, int32_t space)
{
    const GunTurn turn =
        StepGun({s.GunDirection, s.GunCounterClockwise, s.HoldCounter, s.Heat},
                {.held = space == kpHeld, .released = space == kpReleased}, s.SatelliteDestroyed);
    if (turn.fired) {
        io.Events.PlaySample(TSample::Missile);
        s.Shots.push_back(std::make_unique<TShot>(turn.shotDirection));
    }
}

void ShotsPass(TPlayState& s, const TFrameIO& io)
{
    for (int i = static_cast<int>(s.Shots.size()) - 1; i >= 0; --i) {
        TShot& shot = *s.Shots[i];
        if (shot.Done) {
            s.Shots.erase(s.Shots.begin() + i);
            continue;
        }
        // Spent shots too: a stopped shot's hit point stays where it froze.
        for (size_t j = 0; j < s.Enemies.size(); ++j) {
            TEnemy& enemy = *s.Enemies[j];
            if (enemy.Done) continue;
            if (ShotHitsEnemy(shot.X, shot.Y, enemy.X, enemy.Y)) {
                enemy.Done = true;
                shot.Spent = true;
                s.Explosions.push_back(ExplosionAt(enemy));
                io.Events.PlaySample(TSample::Boom);
                s.Score += 100;
            }
        }
        shot.Update(io.Draw);
    }
}

void EnemiesPass(TPlayState& s, const TFrameIO& io)
{
    for (int i = static_cast<int>(s.Enemies.size()) - 1; i >= 0; --i) {
        TEnemy& enemy = *s.Enemies[i];
        if (enemy.Done) {
            s.Enemies.erase(s.Enemies.begin() + i);
            continue;
        }
        if (!s.SatelliteDestroyed && EnemyCrashes(enemy.X, enemy.Y)) {
            io.Events.PlaySample(TSample::Boom);
            s.Explosions.push_back(ExplosionAt(enemy));
            enemy.Done = true;
            if (TakeCrash(s.DamageLevel, s.SatelliteDestroyed) == CrashResult::Wrecked) {
                io.Events.PlaySample(TSample::Boom);
                for (int32_t k = 0; k < 15; ++k) {
                    const int32_t b = Random() % 80;
                    const int32_t a = Random() % 80;
                    s.Explosions.push_back(std::make_unique<TExplo>(255 + a, 230 + b, 2 * k));
                }
            }
        }
        // A crashed enemy is not drawn again: its Update does nothing once it is done.
        enemy.Update(io.Draw);
    }
}

void Spawner(TPlayState& s)
{
    if (SpawnDue(s.SpawnTimer, s.Enemies.empty(), s.SatelliteDestroyed)) {
        const int32_t direction = ChooseEnemyDirection(s.LastEnemyDirection, Random);
        s.LastEnemyDirection = direction;
        s.Enemies.push_back(std::make_unique<TEnemy>(s.EnemySpeed, direction));
        s.SpawnTimer = SpawnInterval(Random(), s.SpawnUnit);
    }
}

void ExplosionsPass(TPlayState& s, TPlayDraw& draw)
{
    for (int i = static_cast<int>(s.Explosions.size()) - 1; i >= 0; --i) {
        if (s.Explosions[i]->Done) {
            s.Explosions.erase(s.Explosions.begin() + i);
        } else {
            s.Explosions[i]->Update(draw);
        }
    }
}

void GameOverTest(TPlayState& s)
{
    if (s.SatelliteDestroyed && s.Explosions.empty()) s.GameState = gsGameOverInit;
}

void RepairBanner(TPlayState& s, TPlayDraw& draw)
{
    if (!s.RepairBannerOn) return;
    draw.Text(TFont::Big, 0, 20, 650, "REPAIR BONUS", 0);
    s.RepairBannerTimer -= 1;
    if (s.RepairBannerTimer <= 0) s.RepairBannerOn = false;
}

}  // namespace

void PlayFrame(TPlayState& s, const TFrameIO& io)
{
    io.Draw.ClearPlayField();
    Starfield(s, io.Draw);
    // Drawn as they stand before the key turns the gun and crashes damage the satellite.
    if (!s.SatelliteDestroyed) {
        io.Draw.Sprite(TSheet::Satellite, s.DamageLevel, kSatelliteX, kSatelliteY);
        io.Draw.Sprite(TSheet::Gun, s.GunDirection, kGunX, kGunY);
    }
    const TKeyPoll keys = io.Input.Poll();
    if (keys.Escape == kpReleased) {
        // Back to the title at once: the rest of this frame is not drawn.
        s.GameState = gsTitleInit;
        return;
    }
    GunControl(s, io, keys.Space);
    ShotsPass(s, io);
    EnemiesPass(s, io);
    Spawner(s);
    ExplosionsPass(s, io.Draw);
    io.Draw.Gauge(s.Heat);
    GameOverTest(s);
    RepairBanner(s, io.Draw);
}

}  // namespace step
