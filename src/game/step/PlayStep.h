// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The step: every rule of a frame, written once. It moves a play state by one frame and
// hands its draws, sounds and key polls to the faces it is given, in the order the
// picture needs them: the game passes its kit, the score server's check and the pilot's
// plans pass faces that draw nothing. The random numbers come from the game's one stream
// (Random.h), so the same seed and keys give the same frames whoever runs them.
#include "PlayFaces.h"
#include "PlayState.h"

namespace step {

// Before the frame, and before anyone looks at it: the difficulty ramp.
void BeginFrame(TPlayState& s);

// One frame: the screen's routine, the panel, the flip, then the score's roll-up, the
// high score and the repair.
void Frame(TPlayState& s, const TFrameIO& io);

// The frame's parts, as Frame runs them.
void RunStateRoutine(TPlayState& s, const TFrameIO& io);
void AfterStateRoutine(TPlayState& s);

// The screens.
void StartTitle(TPlayState& s, const TFrameIO& io);
void TitleFrame(TPlayState& s, const TFrameIO& io);
void NewGame(TPlayState& s, const TFrameIO& io);
void PlayFrame(TPlayState& s, const TFrameIO& io);
void StartGameOver(TPlayState& s, const TFrameIO& io);
void GameOverFrame(TPlayState& s, const TFrameIO& io);

// The stars: placed at start-up, then drawn where they stand and moved on each frame
// (a star that passes the player comes back far away, from the random stream).
void SeedStars(TPlayState& s);
void Starfield(TPlayState& s, TPlayDraw& draw);

}  // namespace step
