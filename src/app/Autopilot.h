// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The built-in pilot of --autoplay. It plays with the one key only, through the same key
// states the game polls: before each frame it reads the game as it stands and decides
// whether SPACE is down in that frame. On the title it starts a game; in play it aims by
// tapping and by holding to reverse the gun, minding the heat; after a game over it
// waits for the title and starts the next game, for ever.
#include <cstdint>

#include "cdx/Platform.h"

struct TPlayState;

// How the pilot weighs what a plan brings. The defaults are the pilot's own settings.
struct PilotTuning {
    int32_t horizon = 100;         // frames a plan is looked ahead
    double killValue = 150;        // an enemy shot down...
    double lateKillCost = 0.5;     // ...less this for every frame it comes later
    double crashCost = 3000;       // an enemy that reaches the satellite
    double shotCost = 1;           // the heat and time a shot takes...
    double hotShotCost = 30;       // ...and this more for a shot that fills the gauge
    int32_t spawnGenerations = 2;  // how far to weigh where the next enemies may come from
    int32_t replanEvery = 8;       // frames a plan stands when nothing unforeseen happens
    int32_t titleWait = 75;        // frames the title shows before the pilot starts a game
};

class Autopilot : public cdx::KeySource {
public:
    // `passThrough`, when given, lends its ESCAPE: a person watching can still leave.
    explicit Autopilot(cdx::KeySource* passThrough = nullptr, PilotTuning tuning = {});

    // Decides the keys for the frame about to run. Called once before every frame.
    void Decide(const TPlayState& play);
    bool IsDown(int code) override;

    // A plan of key presses: wait some frames, optionally reverse the gun's sense by a
    // hold (its release fires), then fire a number of taps as fast as heat allows.
    struct Plan {
        int32_t wait = 0;
        bool reverse = false;
        int32_t shots = 0;
    };

    // Key states already decided for the polls to come: `downs` polls down, then one up.
    struct KeyQueue {
        int32_t downs = 0;
        bool upAfter = false;
        bool Empty() const { return downs == 0 && !upAfter; }
        bool Pop();
    };

private:
    bool PlayKey(const TPlayState& play);
    bool TitleKey();
    Plan ChoosePlan(const TPlayState& play) const;

    cdx::KeySource* passThrough_;
    PilotTuning tuning_;
    bool spaceDown_ = false;
    bool lastPolledDown_ = false;
    int32_t titleFrames_ = 0;
    KeyQueue queue_;
    Plan plan_;
    int32_t sincePlan_ = 0;
    int32_t expectedSpawnTimer_ = 0;
};
