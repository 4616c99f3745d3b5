// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The kit's routines on an 800 x 600 back buffer: the copy floor, fills, sprite blits
// (ours beside SDL's own keyed blit), the start of every benchmark summary.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "BenchGame.h"
#include "cdx/CDXSprite.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr size_t kBackBufferBytes = size_t{kWidth} * kHeight * sizeof(uint32_t);

// The floor every frame cost is measured against: one plain copy of a back buffer.
void BM_MemcpyBackBuffer(benchmark::State& state)
{
    std::vector<uint32_t> from(size_t{kWidth} * kHeight, 0x102030u);
    std::vector<uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBackBufferBytes);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(to.data());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBackBufferBytes);
}
BENCHMARK(BM_MemcpyBackBuffer);

void BM_FillSurface(benchmark::State& state)
{
    CDXSurface surface(kWidth, kHeight);
    const auto colour = static_cast<uint32_t>(state.range(0));
    for (auto _ : state) {
        // Pixels reached directly: the fill is done whole, not repeated only where drawn.
        benchmark::DoNotOptimize(surface.Pixels().data());
        surface.FillSurface(colour);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBackBufferBytes);
}
// Black (every frame) and white (the start banner's background).
BENCHMARK(BM_FillSurface)->Arg(0)->Arg(0xFFFFFF);

// One frame of a real sheet, drawn where the whole frame lands inside the buffer.
struct SheetFrame {
    const char* file;
    int width;
    int height;
    int frame;
    int x;
    int y;
};

constexpr SheetFrame kGun{"./art/korvald_gun.bmp", 34, 34, 3, 300, 200};
constexpr SheetFrame kPuff{"./art/korvald_gun.bmp", 34, 34, 19, 300, 200};
constexpr SheetFrame kExplosion{"./art/korvald_explo.bmp", 64, 64, 7, 300, 200};
constexpr SheetFrame kPanel{"./art/korvald_rightside.bmp", 150, 600, 0, 650, 0};

// A game for its screen and art folder, and one keyed sheet loaded from that folder.
struct SheetBench {
    explicit SheetBench(const SheetFrame& frame) : where(frame)
    {
        if (!game.Ready()) return;
        loaded = sprite.LoadSheet(game.Form().Display.get(), frame.file, frame.width,
                                  frame.height) == kSheetLoaded;
        sprite.SetTransparentFromCorner();
        sprite.FrameIndex = frame.frame;
        sprite.PosX = frame.x;
        sprite.PosY = frame.y;
    }
    bool Ready(benchmark::State& state)
    {
        if (!game.Ready())
            state.SkipWithError(game.Error());
        else if (!loaded)
            state.SkipWithError("cannot load the sheet");
        return game.Ready() && loaded;
    }

    HeadlessGame game;
    CDXSprite sprite;
    SheetFrame where;
    bool loaded = false;
};

void BM_DrawFrame(benchmark::State& state, SheetFrame frame, BltType type)
{
    SheetBench bench(frame);
    if (!bench.Ready(state)) return;
    CDXSurface& back = bench.game.Back();
    for (auto _ : state) {
        bench.sprite.DrawFrame(&back, 0, 0, type);
        benchmark::ClobberMemory();
    }
}
BENCHMARK_CAPTURE(BM_DrawFrame, opaque_34, kGun, BltOpaque);
BENCHMARK_CAPTURE(BM_DrawFrame, keyed_34, kGun, BltTransparent);
BENCHMARK_CAPTURE(BM_DrawFrame, keyed_34_puff, kPuff, BltTransparent);
BENCHMARK_CAPTURE(BM_DrawFrame, opaque_64, kExplosion, BltOpaque);
BENCHMARK_CAPTURE(BM_DrawFrame, keyed_64, kExplosion, BltTransparent);
BENCHMARK_CAPTURE(BM_DrawFrame, opaque_panel, kPanel, BltOpaque);
BENCHMARK_CAPTURE(BM_DrawFrame, keyed_panel, kPanel, BltTransparent);

// SDL surfaces over our own pixels, in the same 0x00RRGGBB layout.
SDL_Surface* WrapPixels(const CDXSurface& surface)
{
    auto* pixels = const_cast<uint32_t*>(surface.Pixels().data());
    return SDL_CreateRGBSurfaceWithFormatFrom(pixels, surface.Width(), surface.Height(), 32,
                                              surface.Width() * 4, SDL_PIXELFORMAT_RGB888);
}

// SDL_BlitSurface with the sheet's colour key, checked first to give our picture.
void BM_SdlBlitKeyed(benchmark::State& state, SheetFrame frame, bool runLength)
{
    SheetBench bench(frame);
    if (!bench.Ready(state)) return;
    const CDXTile& tile = bench.sprite.Tile();
    CDXSurface ours(kWidth, kHeight);
    CDXSurface theirs(kWidth, kHeight);
    SDL_Surface* source = WrapPixels(*tile.Picture());
    SDL_Surface* target = WrapPixels(theirs);
    if (source == nullptr || target == nullptr) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    SDL_SetColorKey(source, SDL_TRUE, tile.ColourKey());
    if (runLength) SDL_SetSurfaceRLE(source, 1);
    const int perRow = tile.FramesPerRow();
    const SDL_Rect from{(frame.frame % perRow) * frame.width, (frame.frame / perRow) * frame.height,
                        frame.width, frame.height};

    ours.FillSurface(0x123456);
    theirs.FillSurface(0x123456);
    bench.sprite.DrawFrame(&ours, 0, 0, BltTransparent);
    SDL_Rect to{frame.x, frame.y, 0, 0};
    SDL_BlitSurface(source, &from, target, &to);
    if (!std::equal(ours.Pixels().begin(), ours.Pixels().end(), theirs.Pixels().begin())) {
        state.SkipWithError("SDL's keyed blit draws a different picture");
    } else {
        for (auto _ : state) {
            SDL_Rect at{frame.x, frame.y, 0, 0};
            SDL_BlitSurface(source, &from, target, &at);
            benchmark::ClobberMemory();
        }
    }
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
}
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, keyed_34, kGun, false);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, keyed_34_puff, kPuff, false);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, keyed_64, kExplosion, false);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, keyed_panel, kPanel, false);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, rle_keyed_34, kGun, true);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, rle_keyed_64, kExplosion, true);
BENCHMARK_CAPTURE(BM_SdlBlitKeyed, rle_keyed_panel, kPanel, true);

}  // namespace
