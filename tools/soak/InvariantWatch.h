// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Watches every frame of the soak: feeds the keys, checks the game's invariants after
// the frame, samples memory, and stops the game at the frame limit.
#include <cstdint>
#include <string>
#include <vector>

#include "Memory.h"
#include "SoakKeys.h"
#include "game/FrameObserver.h"
#include "game/step/PlayState.h"

struct SoakStats {
    int64_t frames = 0;
    int64_t pilotFrames = 0;
    int64_t gamesStarted = 0;
    int32_t bestScore = 0;
    size_t mostShots = 0;
    size_t mostEnemies = 0;
    size_t mostExplosions = 0;
    size_t longestTrail = 0;
    int32_t mostHeat = 0;
    int32_t worstDamage = 0;
};

class InvariantWatch : public FrameObserver {
public:
    InvariantWatch(SoakKeys& keys, MemoryWatch& memory, int64_t frameLimit, int64_t sampleEvery);

    void AfterHighScoreRead(TForm1& form) override;
    void BeforeFrame(TForm1& form) override;
    void AfterFrame(TForm1& form) override;

    bool Done() const { return stats_.frames >= frameLimit_; }
    const SoakStats& Stats() const { return stats_; }
    int64_t ViolationCount() const { return violationCount_; }
    // The first few violations, each naming its frame.
    const std::vector<std::string>& Violations() const { return violations_; }

private:
    void Check(const TPlayState& play);
    void Violation(const std::string& what);

    SoakKeys& keys_;
    MemoryWatch& memory_;
    int64_t frameLimit_;
    int64_t sampleEvery_;
    SoakStats stats_;
    int32_t lastState_ = -1;
    int64_t violationCount_ = 0;
    std::vector<std::string> violations_;
};
