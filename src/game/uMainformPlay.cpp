// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The play frame: satellite and gun, the one key, the three object lists, the spawner,
// the heat gauge, the end of the game and the repair banner.
#include "SheetDraw.h"
#include "game/step/GameRules.h"
#include "game/step/GameSteps.h"
#include "game/step/Random.h"
#include "sound/Fmod.h"
#include "uMainform.h"

namespace {

// Sheet frames for the five gauge tiles from left to right: one end, the middle piece three times,
// the other end.
constexpr int32_t GaugeFrames[5] = {0, 1, 1, 1, 2};

// Steps at 70 and 110. In the middle band the lowest byte is the heat itself, so 70 gives 255,
// 255, 70; a negative heat takes the first branch, so the cast never sees one.
uint32_t HeatColour(int32_t heat)
{
    if (heat < 70) return 40u * 65536 + 255u * 256 + 40u;
    if (heat < 110) return 255u * 65536 + 255u * 256 + static_cast<uint32_t>(heat);
    return 255u * 65536 + 40u * 256 + 40u;
}

// The 64-pixel explosion centred on the 34-pixel enemy.
std::unique_ptr<TExplo> ExplosionAt(const TEnemy& enemy)
{
    // Half the size difference, (64 - 34) / 2 = 15, shifts the corner up and left.
    return std::make_unique<TExplo>(static_cast<int32_t>(enemy.X - 15),
                                    static_cast<int32_t>(enemy.Y - 15), 0);
}

}  // namespace

// The order matters: each pass draws over the one before and uses the lists it leaves. ESCAPE
// returns before any object moves, so lists and timers stay as they were.
void TForm1::PlayFrame()
{
    ClearPlayField();
    DrawStarfield();
    if (!Play.SatelliteDestroyed) DrawSatellite(Play.DamageLevel, Play.GunDirection);
    Input->ReadDevices();
    if (Input->KeyState(kKeyEscape) == ksReleased) {
        Play.GameState = gsTitleInit;
        return;
    }
    GunControl();
    ShotsPass();
    EnemiesPass();
    Spawner();
    ExplosionsPass();
    DrawGauge();
    GameOverTest();
    RepairBanner();
}

void TForm1::DrawSatellite(int32_t damageFrame, int32_t gunDirection)
{
    // The damage level is used directly as the sheet frame; the gun follows so that it lies on
    // top.
    DrawSheetFrame(BackSurface, SatelliteSprite.get(), damageFrame, kSatelliteX, kSatelliteY);
    DrawSheetFrame(BackSurface, GunSprite.get(), gunDirection, kGunX, kGunY);
}

void TForm1::GunControl()
{
    const int space = Input->KeyState(kKeySpace);
    const GunTurn turn = StepGun(
        {Play.GunDirection, Play.GunCounterClockwise, Play.HoldCounter, Play.Heat},
        {.held = space == ksHeld, .released = space == ksReleased}, Play.SatelliteDestroyed);
    // A new shot joins the list before ShotsPass, so it is tested and updated in this same frame.
    if (turn.fired) {
        FSOUND_PlaySound(FSOUND_FREE, MissileSample);
        Play.Shots.push_back(std::make_unique<TShot>(turn.shotDirection));
    }
}

void TForm1::ShotsPass()
{
    // Walks backwards, so an erase shifts only shots already handled.
    for (int i = static_cast<int>(Play.Shots.size()) - 1; i >= 0; --i) {
        TShot& shot = *Play.Shots[i];
        if (shot.Done) {
            Play.Shots.erase(Play.Shots.begin() + i);
            continue;
        }
        // Spent shots too: a stopped shot's hit point stays where it froze.
        for (size_t j = 0; j < Play.Enemies.size(); ++j) {
            TEnemy& enemy = *Play.Enemies[j];
            // An enemy hit earlier in this pass stays listed until EnemiesPass. Without this test,
            // two shots on it would score 200 instead of 100.
            if (enemy.Done) continue;
            if (ShotHitsEnemy(shot.X, shot.Y, enemy.X, enemy.Y)) {
                enemy.Done = true;
                shot.Spent = true;
                Play.Explosions.push_back(ExplosionAt(enemy));
                FSOUND_PlaySound(FSOUND_FREE, BoomSample);
                Play.Score += 100;
            }
        }
        // Runs after the hit test, which therefore uses the shot's position from before this
        // update.
        shot.Update(BackSurface, GunSprite.get());
    }
}

void TForm1::EnemiesPass()
{
    for (int i = static_cast<int>(Play.Enemies.size()) - 1; i >= 0; --i) {
        TEnemy& enemy = *Play.Enemies[i];
        // Enemies shot this frame leave here, before Spawner asks whether the list is empty.
        if (enemy.Done) {
            Play.Enemies.erase(Play.Enemies.begin() + i);
            continue;
        }
        if (!Play.SatelliteDestroyed) {
            if (EnemyCrashes(enemy.X, enemy.Y)) {
                FSOUND_PlaySound(FSOUND_FREE, BoomSample);
                Play.Explosions.push_back(ExplosionAt(enemy));
                // Keeps the next ShotsPass from scoring a crashed enemy, which is erased one frame
                // later.
                enemy.Done = true;
                if (TakeCrash(Play.DamageLevel, Play.SatelliteDestroyed) == CrashResult::Wrecked) {
                    FSOUND_PlaySound(FSOUND_FREE, BoomSample);
                    for (int32_t k = 0; k < 15; ++k) {
                        // Two separate statements fix the order of the draws, y before x, so a
                        // seed repeats the same wreck. Corners fall in 255 to 334 across and 230
                        // to 309 down.
                        const int32_t b = Random() % 80;
                        const int32_t a = Random() % 80;
                        Play.Explosions.push_back(
                            std::make_unique<TExplo>(255 + a, 230 + b, 2 * k));
                    }
                }
            }
        }
        enemy.Update(BackSurface, EnemySprite.get());
    }
}

void TForm1::Spawner()
{
    if (SpawnDue(Play.SpawnTimer, Play.Enemies.empty(), Play.SatelliteDestroyed)) {
        const int32_t direction = ChooseEnemyDirection(Play.LastEnemyDirection, Random);
        Play.LastEnemyDirection = direction;
        Play.Enemies.push_back(std::make_unique<TEnemy>(Play.EnemySpeed, direction));
        // Drawn after the direction and the new enemy; moving it would change what a seed
        // produces.
        Play.SpawnTimer = SpawnInterval(Random(), Play.SpawnUnit);
    }
}

void TForm1::ExplosionsPass()
{
    for (int i = static_cast<int>(Play.Explosions.size()) - 1; i >= 0; --i) {
        if (Play.Explosions[i]->Done) {
            Play.Explosions.erase(Play.Explosions.begin() + i);
        } else {
            Play.Explosions[i]->Update(BackSurface, ExploSprite.get());
        }
    }
}

void TForm1::DrawGauge()
{
    for (int i = 0; i < 5; ++i) {
        DrawSheetFrame(BackSurface, GaugeSprite.get(), GaugeFrames[i], 225 + 40 * i, 559);
    }
    // One pixel per heat unit from the second tile's left edge: heat 70 ends at 335, and 120 would
    // reach the last tile at 385.
    BackSurface->FillBox(265, 574, 265 + Play.Heat, 584, HeatColour(Play.Heat));
}

void TForm1::GameOverTest()
{
    // The wreck's explosions are added in the pass that destroys the satellite, so the game ends
    // only after they have all played out.
    if (Play.SatelliteDestroyed && Play.Explosions.empty()) Play.GameState = gsGameOverInit;
}

void TForm1::RepairBanner()
{
    if (!Play.RepairBannerOn) return;
    BigFont->DrawText(BackSurface, 0, 20, 650, "REPAIR BONUS");
    // Counted after drawing, so a timer of 40 shows the banner for exactly 40 play frames.
    Play.RepairBannerTimer -= 1;
    if (Play.RepairBannerTimer <= 0) Play.RepairBannerOn = false;
}
