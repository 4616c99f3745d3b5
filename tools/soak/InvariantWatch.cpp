// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "InvariantWatch.h"

#include <algorithm>

#include "game/step/GameRules.h"
#include "game/uMainform.h"

namespace {

// Caps the stored messages only; violationCount_ goes on counting past it.
constexpr size_t kMaxReported = 20;
// Far more than a game ever holds; a list this long is one that never empties.
constexpr size_t kListBound = 1000;
// A shot leaves one puff a frame, and a puff lives this many frames.
constexpr size_t kTrailBound = kPuffLife;

bool KnownState(int32_t state)
{
    switch (state) {
        case gsTitleInit:
        case gsTitle:
        case gsNewGame:
        case gsPlaying:
        case gsGameOverInit:
        case gsGameOver:
            return true;
        default:
            return false;
    }
}

}  // namespace

InvariantWatch::InvariantWatch(SoakKeys& keys, MemoryWatch& memory, int64_t frameLimit,
                               int64_t sampleEvery)
    : keys_(keys), memory_(memory), frameLimit_(frameLimit), sampleEvery_(sampleEvery)
{
}

// Done() can already hold here, before a frame is counted: with a frame limit of 0 it is true from
// the start.
void InvariantWatch::AfterHighScoreRead(TForm1&)
{
    if (Done()) Application->StopNow();
}

void InvariantWatch::BeforeFrame(TForm1& form)
{
    // Counting comes first, so Decide sees frame numbers from 1. In mixed input with stretches of
    // 100, frames 1 to 100 are random and 101 to 200 piloted.
    ++stats_.frames;
    keys_.Decide(form, stats_.frames);
    // Reads the choice Decide has just made, so it must follow that call.
    if (keys_.Piloting()) ++stats_.pilotFrames;
}

void InvariantWatch::AfterFrame(TForm1& form)
{
    // Checked before the stop below, so the last frame is covered too.
    Check(form.Play);
    // A sampleEvery_ of 0 or less turns sampling off, and testing it first keeps the modulo from
    // dividing by zero.
    if (sampleEvery_ > 0 && stats_.frames % sampleEvery_ == 0) memory_.Sample(stats_.frames);
    if (Done()) Application->StopNow();
}

void InvariantWatch::Check(const TPlayState& play)
{
    // A failed check does not end the frame's checks, so one frame can add several violations.
    auto expect = [this](bool ok, const std::string& what) {
        if (!ok) Violation(what);
    };
    const int32_t state = play.GameState;
    expect(KnownState(state), "GameState " + std::to_string(state) + " is none of the six");
    expect(play.Heat >= 0 && play.Heat <= kMaxHeat, "Heat " + std::to_string(play.Heat));
    expect(play.GunDirection >= 0 && play.GunDirection <= 7,
           "GunDirection " + std::to_string(play.GunDirection));
    if (state == gsPlaying) {
        expect(play.DamageLevel >= 1 && play.DamageLevel <= 5,
               "DamageLevel " + std::to_string(play.DamageLevel) + " during play");
    }
    expect(play.Shots.size() < kListBound, std::to_string(play.Shots.size()) + " shots");
    expect(play.Enemies.size() < kListBound, std::to_string(play.Enemies.size()) + " enemies");
    expect(play.Explosions.size() < kListBound,
           std::to_string(play.Explosions.size()) + " explosions");
    for (const auto& shot : play.Shots) {
        expect(shot->Trail.size() <= kTrailBound,
               "a trail of " + std::to_string(shot->Trail.size()) + " puffs");
        stats_.longestTrail = std::max(stats_.longestTrail, shot->Trail.size());
    }

    // Counts entries into gsNewGame, not frames spent there: three such frames in a row add one
    // game. The comparison needs the previous frame's state, so lastState_ is updated after it.
    if (state == gsNewGame && lastState_ != gsNewGame) ++stats_.gamesStarted;
    lastState_ = state;
    stats_.bestScore = std::max(stats_.bestScore, play.Score);
    stats_.mostShots = std::max(stats_.mostShots, play.Shots.size());
    stats_.mostEnemies = std::max(stats_.mostEnemies, play.Enemies.size());
    stats_.mostExplosions = std::max(stats_.mostExplosions, play.Explosions.size());
    stats_.mostHeat = std::max(stats_.mostHeat, play.Heat);
    if (state == gsPlaying) stats_.worstDamage = std::max(stats_.worstDamage, play.DamageLevel);
}

void InvariantWatch::Violation(const std::string& what)
{
    // After 25 violations the count is 25 and the list holds the first 20.
    ++violationCount_;
    if (violations_.size() < kMaxReported) {
        violations_.push_back("frame " + std::to_string(stats_.frames) + ": " + what);
    }
}
