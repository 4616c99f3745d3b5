// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The two songs of the game, composed in code.
#include "SongScore.h"

namespace audio {

// The title music: calm and spacey. Written for the S3M writer (16 channels).
Score ComposeIntroSong();
// The in-game music: driving. Written for the MOD writer (4 channels).
Score ComposeGameSong();

}  // namespace audio
