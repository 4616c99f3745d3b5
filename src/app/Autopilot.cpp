// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Autopilot.h"

#include <algorithm>
#include <initializer_list>

#include "app/PilotWorld.h"
#include "cdx/CDXInput.h"
#include "game/step/GameSteps.h"
#include "game/step/PlayState.h"

namespace {

using Plan = Autopilot::Plan;
using KeyQueue = Autopilot::KeyQueue;

enum class Action { Wait, Tap, Hold };

// A release fires when the heat left after the press still has room for a shot.
bool CanFire(const pilot::Gun& gun) { return GunCanFire(std::max(gun.heat - 1, 0)); }

// The plan's next step from a moment the key is up.
Action NextAction(Plan& plan, const pilot::Gun& gun)
{
    if (plan.wait > 0) {
        --plan.wait;
        return Action::Wait;
    }
    if (plan.shots <= 0 || !CanFire(gun)) return Action::Wait;
    --plan.shots;
    if (plan.reverse) {
        plan.reverse = false;
        return Action::Hold;
    }
    return Action::Tap;
}

// The polls an action takes. A tap is down for one poll and fires as it comes up; a hold
// stays down until the sense has turned, and its release fires too.
KeyQueue Expand(Action action, const pilot::Gun& gun)
{
    switch (action) {
        case Action::Tap:
            return {1, true};
        case Action::Hold:
            return {1 + std::max(1, kHoldsPerReversal + 1 - gun.holdCounter), true};
        case Action::Wait:
            break;
    }
    return {0, true};
}

// What a plan is worth: the enemies it shoots down, sooner better, against the crashes
// it lets through and the shots it spends, over the horizon.
double Evaluate(pilot::World world, Plan plan, const PilotTuning& tuning)
{
    KeyQueue keys;
    double value = 0;
    for (int32_t frame = 0; frame < tuning.horizon; ++frame) {
        if (keys.Empty()) keys = Expand(NextAction(plan, world.gun), world.gun);
        const pilot::FrameEvents events = world.Step(frame, keys.Pop());
        value += events.kills * (tuning.killValue - tuning.lateKillCost * frame);
        value -= events.crashes * tuning.crashCost;
        if (events.fired) {
            value -= tuning.shotCost + tuning.hotShotCost * world.gun.heat / 120.0;
        }
        if (keys.Empty() && plan.shots == 0 && world.Quiet()) break;
    }
    return value;
}

}  // namespace

bool Autopilot::KeyQueue::Pop()
{
    if (downs > 0) {
        --downs;
        return true;
    }
    upAfter = false;
    return false;
}

Autopilot::Autopilot(cdx::KeySource* passThrough, PilotTuning tuning)
    : passThrough_(passThrough), tuning_(tuning)
{
}

bool Autopilot::IsDown(int code)
{
    if (code == kKeySpace) return spaceDown_;
    if (code == kKeyEscape && passThrough_ != nullptr) return passThrough_->IsDown(code);
    return false;
}

void Autopilot::Decide(const TPlayState& play)
{
    bool down = false;
    if (play.GameState == gsTitle)
        down = TitleKey();
    else
        titleFrames_ = 0;
    if (play.GameState == gsPlaying) {
        down = PlayKey(play);
    } else {
        queue_ = {};
        plan_ = {};
    }
    const bool polls =
        play.GameState == gsTitle || play.GameState == gsPlaying || play.GameState == gsGameOver;
    if (polls) lastPolledDown_ = down;
    spaceDown_ = down;
}

bool Autopilot::TitleKey()
{
    // A game starts when SPACE comes up: press once the title has shown a while.
    if (lastPolledDown_) return false;
    return ++titleFrames_ >= tuning_.titleWait;
}

bool Autopilot::PlayKey(const TPlayState& play)
{
    if (play.SatelliteDestroyed) {
        queue_ = {};
        plan_ = {};
        return false;
    }
    // The model foresees everything but new enemies: a plan stands until one comes, until
    // its shots are fired, or for a few frames at most.
    const bool newEnemy = play.SpawnTimer != expectedSpawnTimer_;
    expectedSpawnTimer_ = play.SpawnTimer - 1;
    if (queue_.Empty()) {
        if (newEnemy || plan_.shots == 0 || ++sincePlan_ >= tuning_.replanEvery) {
            plan_ = ChoosePlan(play);
            sincePlan_ = 0;
        }
        const pilot::Gun gun{play.GunDirection, play.GunCounterClockwise, play.HoldCounter,
                             play.Heat, lastPolledDown_};
        queue_ = Expand(NextAction(plan_, gun), gun);
    }
    return queue_.Pop();
}

Autopilot::Plan Autopilot::ChoosePlan(const TPlayState& play) const
{
    pilot::World world = pilot::World::Snapshot(play, lastPolledDown_);
    world.spawnGenerations = tuning_.spawnGenerations;

    // Doing nothing first, then the plan under way: a new plan must do strictly better.
    Plan best{};
    double bestValue = Evaluate(world, best, tuning_);
    auto consider = [&](const Plan& plan) {
        const double value = Evaluate(world, plan, tuning_);
        if (value > bestValue) {
            bestValue = value;
            best = plan;
        }
    };
    consider(plan_);
    for (const int32_t wait : {0, 2, 4, 8, 16, 32}) {
        for (const bool reverse : {false, true}) {
            for (int32_t shots = 1; shots <= 8; ++shots) consider({wait, reverse, shots});
        }
    }
    return best;
}
