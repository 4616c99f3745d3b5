// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The screens' routines as the form runs them: the step's own, drawn with the kit,
// heard through the sound calls, polling the keyboard.
#include "game/step/PlayStep.h"
#include "uMainform.h"

void TForm1::RunStateRoutine() { step::RunStateRoutine(Play, frameIO_); }
void TForm1::StartTitle() { step::StartTitle(Play, frameIO_); }
void TForm1::NewGame() { step::NewGame(Play, frameIO_); }
void TForm1::StartGameOver() { step::StartGameOver(Play, frameIO_); }
void TForm1::TitleFrame() { step::TitleFrame(Play, frameIO_); }
void TForm1::GameOverFrame() { step::GameOverFrame(Play, frameIO_); }
void TForm1::PlayFrame() { step::PlayFrame(Play, frameIO_); }
void TForm1::AfterStateRoutine() { step::AfterStateRoutine(Play); }
void TForm1::SeedStars() { step::SeedStars(Play); }
void TForm1::DrawStarfield() { step::Starfield(Play, kitDraw_); }
void TForm1::DrawHud() { kitDraw_.Hud(Play.HighScore, Play.DisplayedScore); }
void TForm1::ClearPlayField() { kitDraw_.ClearPlayField(); }
