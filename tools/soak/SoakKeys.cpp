// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "SoakKeys.h"

#include "game/uMainform.h"

#if __has_include("app/Autopilot.h")
#include "app/Autopilot.h"
#define SOAK_HAS_PILOT 1
#else
#define SOAK_HAS_PILOT 0
// Stands in for the pilot in builds without one; never made.
class Autopilot {};
#endif

namespace {

constexpr int kSpace = 32;
constexpr int kEscape = 27;

}  // namespace

SoakKeys::SoakKeys(SoakInput input, uint32_t seed, int64_t stretchFrames)
    : input_(HavePilot() ? input : SoakInput::Random),
      stretchFrames_(stretchFrames > 0 ? stretchFrames : 1),
      engine_(seed)
{
#if SOAK_HAS_PILOT
    if (input_ != SoakInput::Random) pilot_ = std::make_unique<Autopilot>();
#endif
}

SoakKeys::~SoakKeys() = default;

bool SoakKeys::HavePilot() { return SOAK_HAS_PILOT != 0; }

void SoakKeys::Decide(const TForm1& form, int64_t frame)
{
    const bool wasPiloting = piloting_;
    piloting_ = input_ == SoakInput::Pilot ||
                (input_ == SoakInput::Mixed && (frame - 1) / stretchFrames_ % 2 == 1);
    if (piloting_ != wasPiloting) {
        // Each hand starts from both keys up.
        spaceFrames_ = escapeFrames_ = idleFrames_ = 0;
#if SOAK_HAS_PILOT
        if (piloting_) pilot_ = std::make_unique<Autopilot>();
#endif
    }
#if SOAK_HAS_PILOT
    if (piloting_) {
        pilot_->Decide(form.Play);
        return;
    }
#endif
    DecideRandom(form.Play.GameState);
}

void SoakKeys::DecideRandom(int32_t gameState)
{
    auto roll = [this](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(engine_);
    };
    if (spaceFrames_ == 0 && escapeFrames_ == 0 && idleFrames_ > 0) {
        --idleFrames_;
    } else if (spaceFrames_ == 0 && escapeFrames_ == 0) {
        // ESCAPE leaves a game; on the title it ends the session and a new one starts.
        const int escapeChance = gameState == gsTitle ? 50 : 15;
        const int action = roll(0, 999);
        if (action < escapeChance) {
            escapeFrames_ = roll(1, 4);
        } else if (action < 650) {
            spaceFrames_ = roll(1, 3);  // a tap
        } else if (action < 850) {
            spaceFrames_ = roll(14, 120);  // a hold, long enough to reverse the gun
        } else {
            idleFrames_ = roll(1, 80);
        }
    }
    spaceDown_ = spaceFrames_ > 0;
    escapeDown_ = escapeFrames_ > 0;
    if (spaceFrames_ > 0 && --spaceFrames_ == 0) idleFrames_ = roll(0, 12);
    if (escapeFrames_ > 0 && --escapeFrames_ == 0) idleFrames_ = roll(0, 12);
}

bool SoakKeys::IsDown(int code)
{
#if SOAK_HAS_PILOT
    if (piloting_) return pilot_->IsDown(code);
#endif
    if (code == kSpace) return spaceDown_;
    if (code == kEscape) return escapeDown_;
    return false;
}
