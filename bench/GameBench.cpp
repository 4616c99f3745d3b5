// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The game's own drawing: the starfield, lines of text, and whole frames of each state,
// up to a play frame crowded with everything the game can show at once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "BenchGame.h"
#include "app/PictureHash.h"

namespace {

// The hash of the first frame a benchmark draws, as its label: equal labels before and
// after a change to the drawing code mean equal pictures.
void LabelFirstFrame(benchmark::State& state, HeadlessGame& game)
{
    game.Frame();
    char label[32];
    std::snprintf(label, sizeof label, "picture %016llx",
                  static_cast<unsigned long long>(HashPixels(game.Back().Pixels())));
    state.SetLabel(label);
}

void BM_DrawStarfield(benchmark::State& state)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    game.Form().Play.StarSpeed = 4;
    for (auto _ : state) {
        game.Form().DrawStarfield();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawStarfield);

enum class Font { Small, Big };

void BM_DrawText(benchmark::State& state, Font which, int x, int y, int span, const char* text)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    CDXBitmapFont& font = which == Font::Big ? *game.Form().BigFont : *game.Form().SmallFont;
    for (auto _ : state) {
        font.DrawText(&game.Back(), x, y, span, text);
        benchmark::ClobberMemory();
    }
}
// A score in the panel, the title, and the longest line of the instructions.
BENCHMARK_CAPTURE(BM_DrawText, hud_score, Font::Big, 650, 170, 150, "01230");
BENCHMARK_CAPTURE(BM_DrawText, title_big, Font::Big, 0, 100, 650, "KORVALD");
BENCHMARK_CAPTURE(BM_DrawText, title_small, Font::Small, 0, 448, 650,
                  "SPACE to change the guns rotation between clockwise and anti-clockwise.");

void BM_TitleFrame(benchmark::State& state)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    game.Form().Play.GameState = gsTitle;
    game.Form().Play.StarSpeed = 1;
    LabelFirstFrame(state, game);
    for (auto _ : state) game.Frame();
    if (game.Form().Play.GameState != gsTitle) state.SkipWithError("the title screen was left");
}
BENCHMARK(BM_TitleFrame);

void BM_GameOverFrame(benchmark::State& state)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    TForm1& form = game.Form();
    form.Play.GameState = gsGameOver;
    form.Play.StarSpeed = 2;
    form.Play.GameOverStepDelay = 3;
    form.Play.GameOverTimer = 200;
    LabelFirstFrame(state, game);
    for (auto _ : state) {
        // "GAME OVER" is on screen from 220 frames left; keep it there.
        form.Play.GameOverTimer = 200;
        game.Frame();
    }
    if (form.Play.GameState != gsGameOver) state.SkipWithError("the game-over screen was left");
}
BENCHMARK(BM_GameOverFrame);

// A play frame of a scene set up anew before each one (the setting up is not timed).
void BM_PlayFrame(benchmark::State& state, SceneSize size)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    TForm1& form = game.Form();
    SetUpPlayScene(form, size);
    LabelFirstFrame(state, game);
    for (auto _ : state) {
        state.PauseTiming();
        SetUpPlayScene(form, size);
        state.ResumeTiming();
        game.Frame();
    }
    // The scene must stay what it claims: nothing hit, nothing crashed, still playing.
    if (form.Play.GameState != gsPlaying || form.Play.Score != 0 || form.Play.DamageLevel != 2 ||
        static_cast<int>(form.Play.Enemies.size()) != size.enemies) {
        state.SkipWithError("the scene changed while it was drawn");
    }
}
BENCHMARK_CAPTURE(BM_PlayFrame, typical, kTypicalScene);
BENCHMARK_CAPTURE(BM_PlayFrame, heavy, kHeavyScene);

}  // namespace
