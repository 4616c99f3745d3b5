// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The soak's one key source: random taps, holds and ESCAPE presses from a fixed seed, or
// the built-in pilot where there is one, switching between them in long stretches.
#include <cstdint>
#include <memory>
#include <random>

#include "cdx/Platform.h"

class TForm1;
class Autopilot;

enum class SoakInput { Random, Pilot, Mixed };

class SoakKeys : public cdx::KeySource {
public:
    SoakKeys(SoakInput input, uint32_t seed, int64_t stretchFrames);
    ~SoakKeys() override;

    // Whether this build has the pilot.
    static bool HavePilot();

    // Decides the keys for frame `frame` of the soak, about to run.
    void Decide(const TForm1& form, int64_t frame);
    bool IsDown(int code) override;

    bool Piloting() const { return piloting_; }

private:
    void DecideRandom(int32_t gameState);

    SoakInput input_;
    int64_t stretchFrames_;
    bool piloting_ = false;
    std::unique_ptr<Autopilot> pilot_;

    std::mt19937 engine_;
    int spaceFrames_ = 0;   // frames SPACE stays down from now
    int escapeFrames_ = 0;  // frames ESCAPE stays down from now
    int idleFrames_ = 0;    // frames with both keys up before the next action
    bool spaceDown_ = false;
    bool escapeDown_ = false;
};
