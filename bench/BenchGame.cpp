// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "BenchGame.h"

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <system_error>

#include "sound/SoundSystem.h"

namespace fs = std::filesystem;

HeadlessGame::HeadlessGame(uint32_t seed)
{
    std::error_code ec;
    previousDir_ = fs::current_path(ec);
    std::string pattern = (fs::temp_directory_path(ec) / "korvald-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        error_ = "cannot make a scratch folder";
        return;
    }
    dir_ = pattern;
    fs::create_directory_symlink(fs::path(KORVALD_BUILD_DIR) / "art", dir_ / "art", ec);
    fs::current_path(dir_, ec);
    if (ec) {
        error_ = "cannot enter the scratch folder";
        return;
    }

    SessionSetup setup;
    setup.seed = seed;
    session_ = std::make_unique<GameSession>(std::move(setup));
    if (!session_->Started()) {
        error_ = "start-up failed (is art/ built?)";
        return;
    }
    Form().BackSurface = Form().Display->BackBuffer();
    ready_ = true;
}

HeadlessGame::~HeadlessGame()
{
    session_.reset();
    std::error_code ec;
    if (!previousDir_.empty()) fs::current_path(previousDir_, ec);
    if (!dir_.empty()) fs::remove_all(dir_, ec);
}

void HeadlessGame::Frame()
{
    Form().StepFrame();
    // The cue log grows with every sound call until someone takes it.
    sound::TakeCues();
}

namespace {

// Centre of the satellite, where every shot's path starts.
constexpr double kCentreX = 325;
constexpr double kCentreY = 300;
constexpr int kPuffSpacing = 5;

std::unique_ptr<TShot> ShotWithTrail(int direction, int distance, int puffs)
{
    auto shot = std::make_unique<TShot>(direction);
    shot->X += kStepX[direction] * distance;
    shot->Y += kStepY[direction] * distance;
    shot->Speed = 5.0f;
    // The frame adds one puff; the ones already there are 1..puffs-1 updates old, oldest
    // first, further back along the path.
    for (int age = puffs - 1; age >= 1; --age) {
        auto puff = std::make_unique<TSmokeTrail>(shot->X - kStepX[direction] * kPuffSpacing * age,
                                                  shot->Y - kStepY[direction] * kPuffSpacing * age);
        puff->Step = age / 4;
        puff->Timer = 4 - age % 4;
        shot->Trail.push_back(std::move(puff));
    }
    return shot;
}

}  // namespace

void SetUpPlayScene(TForm1& form, const SceneSize& size)
{
    FreeListItems(form.Play.Shots);
    FreeListItems(form.Play.Enemies);
    FreeListItems(form.Play.Explosions);
    form.Play.GameState = gsPlaying;
    form.Play.SatelliteDestroyed = false;
    form.Play.DamageLevel = 2;
    form.Play.GunDirection = 3;
    form.Play.Heat = 90;
    form.Play.SpawnTimer = 1000;
    form.Play.StarSpeed = 4;
    form.Play.Score = 0;
    form.Play.DisplayedScore = 0;
    form.Play.RepairBannerOn = size.banner;
    form.Play.RepairBannerTimer = size.banner ? 1000 : 0;

    // Shots fly out along the eight rays from the satellite, four rings deep.
    for (int i = 0; i < size.shots; ++i) {
        const int direction = i % 8;
        const int distance = 40 + 60 * ((i / 8) % 4);
        form.Play.Shots.push_back(
            ShotWithTrail(direction, distance, std::min(size.puffsPerShot, 24)));
    }
    // Enemies sit between the rays, far enough from each that no shot touches them, and
    // outside the satellite.
    for (int i = 0; i < size.enemies; ++i) {
        const double angle = std::numbers::pi / 8 + (i % 8) * std::numbers::pi / 4;
        const double radius = 80 + 50 * ((i / 8) % 5);
        auto enemy = std::make_unique<TEnemy>(1.0f, i % 8);
        enemy->X = static_cast<float>(std::lround(kCentreX + radius * std::cos(angle) - 17));
        enemy->Y = static_cast<float>(std::lround(kCentreY + radius * std::sin(angle) - 17));
        form.Play.Enemies.push_back(std::move(enemy));
    }
    // Explosions in every stage of their animation, over the whole play area.
    for (int i = 0; i < size.explosions; ++i) {
        form.Play.Explosions.push_back(
            std::make_unique<TExplo>(10 + (i % 8) * 75, 20 + ((i / 8) % 5) * 110, 0));
        form.Play.Explosions.back()->Frame = i % 14;
    }
}
