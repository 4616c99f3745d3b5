// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The present path: what a flip costs beyond drawing. The window backend keeps a copy of
// the shown picture, uploads the back buffer into a streaming texture and copies that to
// the window; on a software renderer each of those is a pass over the pixels.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "BenchGame.h"
#include "cdx/CDXScreen.h"
#include "cdx/sdl/PictureScaler.h"
#include "cdx/sdl/SdlWindow.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

// A picture worth showing: the crowded play frame.
CDXSurface HeavyPicture()
{
    CDXSurface picture(kWidth, kHeight);
    HeadlessGame game;
    if (!game.Ready()) return picture;
    SetUpPlayScene(game.Form(), kHeavyScene);
    game.Frame();
    std::copy(game.Back().Pixels().begin(), game.Back().Pixels().end(), picture.Pixels().begin());
    return picture;
}

enum class Step { Upload, UploadAndCopy };

// SDL's software renderer drawing into a plain surface of `scale` times the picture:
// the upload alone, or the upload with the clear, the (scaled) copy and the present.
void BM_SoftwarePresent(benchmark::State& state, Step step, int scale)
{
    const CDXSurface picture = HeavyPicture();
    SDL_Surface* output = SDL_CreateRGBSurfaceWithFormat(0, kWidth * scale, kHeight * scale, 32,
                                                         SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = output ? SDL_CreateSoftwareRenderer(output) : nullptr;
    SDL_Texture* texture = renderer
                               ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                   SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                               : nullptr;
    if (texture == nullptr) {
        state.SkipWithError(SDL_GetError());
    } else {
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
        for (auto _ : state) {
            SDL_UpdateTexture(texture, nullptr, picture.Pixels().data(), kWidth * 4);
            if (step == Step::UploadAndCopy) {
                SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
            }
            benchmark::ClobberMemory();
        }
    }
    if (texture) SDL_DestroyTexture(texture);
    if (renderer) SDL_DestroyRenderer(renderer);
    if (output) SDL_FreeSurface(output);
}
BENCHMARK_CAPTURE(BM_SoftwarePresent, upload, Step::Upload, 1);
BENCHMARK_CAPTURE(BM_SoftwarePresent, upload_copy, Step::UploadAndCopy, 1);
BENCHMARK_CAPTURE(BM_SoftwarePresent, upload_copy_2x, Step::UploadAndCopy, 2);

// Full screen on a 1920 x 1080 desktop without a GPU, smooth (the automatic choice) or
// sharp: SDL's software renderer scaling the picture as the window once did, and the
// window's own scaler writing the same pixels.
enum class Scaler { Sdl, Ours };

void BM_FullScreenScaling(benchmark::State& state, Scaler scaler, cdx::ScaleFilter filter)
{
    constexpr int kOutWidth = 1920;
    constexpr int kOutHeight = 1080;
    const CDXSurface picture = HeavyPicture();
    SDL_Surface* output =
        SDL_CreateRGBSurfaceWithFormat(0, kOutWidth, kOutHeight, 32, SDL_PIXELFORMAT_RGB888);
    if (output == nullptr) return state.SkipWithError(SDL_GetError());
    if (scaler == Scaler::Ours) {
        cdx::PictureScaler ours;
        const cdx::ScreenRect rect =
            cdx::PictureRect(kOutWidth, kOutHeight, kWidth, kHeight, false);
        for (auto _ : state) {
            ours.Draw(
                {picture.Pixels().data(), kWidth, kHeight, kWidth},
                {static_cast<uint32_t*>(output->pixels), kOutWidth, kOutHeight, output->pitch / 4},
                rect, filter);
            benchmark::ClobberMemory();
        }
    } else {
        SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(output);
        SDL_Texture* texture = renderer
                                   ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888,
                                                       SDL_TEXTUREACCESS_STREAMING, kWidth, kHeight)
                                   : nullptr;
        if (texture == nullptr) {
            state.SkipWithError(SDL_GetError());
        } else {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
            SDL_SetTextureScaleMode(texture, filter == cdx::ScaleFilter::Linear
                                                 ? SDL_ScaleModeLinear
                                                 : SDL_ScaleModeNearest);
            SDL_RenderSetLogicalSize(renderer, kWidth, kHeight);
            for (auto _ : state) {
                SDL_UpdateTexture(texture, nullptr, picture.Pixels().data(), kWidth * 4);
                SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
                SDL_RenderClear(renderer);
                SDL_RenderCopy(renderer, texture, nullptr, nullptr);
                SDL_RenderPresent(renderer);
                benchmark::ClobberMemory();
            }
        }
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
    }
    SDL_FreeSurface(output);
}
BENCHMARK_CAPTURE(BM_FullScreenScaling, sdl_smooth, Scaler::Sdl, cdx::ScaleFilter::Linear);
BENCHMARK_CAPTURE(BM_FullScreenScaling, ours_smooth, Scaler::Ours, cdx::ScaleFilter::Linear);
BENCHMARK_CAPTURE(BM_FullScreenScaling, sdl_sharp, Scaler::Sdl, cdx::ScaleFilter::Nearest);
BENCHMARK_CAPTURE(BM_FullScreenScaling, ours_sharp, Scaler::Ours, cdx::ScaleFilter::Nearest);

// The real flip of a window, as the game makes it, on whatever display SDL reaches (run
// under xvfb-run on a machine without one). Real time counts: a flip may wait.
void BM_WindowFlip(benchmark::State& state)
{
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
        return state.SkipWithError("no display (run under xvfb-run)");
    }
    const CDXSurface picture = HeavyPicture();
    const std::string error = cdx::OpenWindow(cdx::DisplayMode::Window, kWidth, kHeight);
    if (!error.empty()) return state.SkipWithError(error.c_str());
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(SDL_GetRenderer(cdx::ActiveWindow()), &info);
    state.SetLabel(std::string(SDL_GetCurrentVideoDriver()) + "/" + (info.name ? info.name : "?"));
    for (auto _ : state) cdx::PresentPicture(picture);
    cdx::ShutdownDisplay();
}
BENCHMARK(BM_WindowFlip)->UseRealTime();

}  // namespace
