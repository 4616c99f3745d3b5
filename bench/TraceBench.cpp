// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What --trace adds to a frame: the hash of the picture and the JSON line of the state.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGame.h"
#include "app/PictureHash.h"
#include "app/Trace.h"

namespace {

void BM_HashPicture(benchmark::State& state)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    game.Frame();
    for (auto _ : state) benchmark::DoNotOptimize(HashPixels(game.Back().Pixels()));
}
BENCHMARK(BM_HashPicture);

// Each way of computing the hash that this processor runs (plain, avx2, avx512), on the
// same picture: the paths HashPixels does not take here are measured too.
void BM_HashPictureBy(benchmark::State& state)
{
    const std::vector<PixelHasher> hashers = PixelHashersHere();
    const auto which = static_cast<size_t>(state.range(0));
    if (which >= hashers.size()) return state.SkipWithError("not on this processor");
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    game.Frame();
    const std::span<const uint32_t> pixels = game.Back().Pixels();
    state.SetLabel(hashers[which].name);
    for (auto _ : state)
        benchmark::DoNotOptimize(hashers[which].hash(pixels.data(), pixels.size_bytes()));
}
BENCHMARK(BM_HashPictureBy)->DenseRange(0, 2);

// The line of a play frame with this many objects and two sound calls.
void BM_TraceLine(benchmark::State& state, SceneSize size)
{
    HeadlessGame game;
    if (!game.Ready()) return state.SkipWithError(game.Error());
    TForm1& form = game.Form();
    SetUpPlayScene(form, size);
    game.Frame();
    const std::vector<sound::Cue> cues{
        {"FSOUND_PlaySound",
         {sound::CueArg{-1LL},
          sound::CueArg{static_cast<const FSOUND_SAMPLE*>(form.MissileSample)}}},
        {"FMUSIC_SetMasterVolume",
         {sound::CueArg{static_cast<const FMUSIC_MODULE*>(form.GameSong)}, sound::CueArg{127LL}}}};
    // As the trace writer does: one string kept from line to line.
    std::string line;
    size_t bytes = 0;
    for (auto _ : state) {
        line.clear();
        AppendTraceLine(line, 1234, form, cues, 0x0123456789abcdefull);
        bytes += line.size();
        benchmark::DoNotOptimize(line.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK_CAPTURE(BM_TraceLine, typical, kTypicalScene);
BENCHMARK_CAPTURE(BM_TraceLine, heavy, kHeavyScene);

}  // namespace
