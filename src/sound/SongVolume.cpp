// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What every build's songs do alike: they start at full volume, and a volume becomes the
// same gain whoever renders the frames.
#include <algorithm>

#include "sound/Song.h"

namespace sound {
namespace {

constexpr int kMaxVolume = 256;
constexpr int kUnityGainQ16 = 1 << 16;

}  // namespace

Song::Song(Decoder* decoder) : decoder_(decoder) { SetVolume(kMaxVolume); }

// Linear: 256 is full level, 127 about half. libopenmpt plays one full-scale channel
// of a four-channel module at nearly half of full scale, so a whole song already peaks
// high; at half level it sits under the effects (see the effects' lift in the mixer).
void Song::SetVolume(int volume)
{
    gainQ16_ = std::clamp(volume, 0, kMaxVolume) * kUnityGainQ16 / kMaxVolume;
}

}  // namespace sound
