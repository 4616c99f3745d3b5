// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the step hands out besides the play state it moves: its draws, in the order and
// with the values the picture needs; its sounds and the player's wish to leave; and the
// one poll of the keys each screen makes. The game answers them with its kit; a check or
// a plan that wants no picture passes TNoDraw, so nothing is drawn at all.
#include <cstdint>
#include <span>
#include <string_view>

#include "PlayState.h"

enum class TSheet { Satellite, Gun, Enemy, Explo };
enum class TFont { Small, Big };
enum class TSample { Missile, Boom };
enum class TSong { Intro, Game };

class TPlayDraw {
public:
    virtual ~TPlayDraw() = default;
    // Black under everything a screen draws.
    virtual void ClearPlayField() = 0;
    // The stars where they stand, before the step moves them on.
    virtual void Stars(std::span<const TStar> stars) = 0;
    // Frame `frame` of a sheet, its top-left corner at (x, y), its key colour clear.
    virtual void Sprite(TSheet sheet, int32_t frame, int32_t x, int32_t y) = 0;
    // A line centred in `span` pixels from x, its letters `letterSpacing` apart beyond
    // their own widths.
    virtual void Text(TFont font, int32_t x, int32_t y, int32_t span, std::string_view text,
                      int32_t letterSpacing) = 0;
    // The heat gauge and its bar.
    virtual void Gauge(int32_t heat) = 0;
    // The panel with the high score and the score shown.
    virtual void Hud(int32_t highScore, int32_t shownScore) = 0;
    // The frame is drawn: show it.
    virtual void Flip() = 0;
};

// Draws nothing: for whoever needs the rules and not the picture.
class TNoDraw final : public TPlayDraw {
public:
    void ClearPlayField() override {}
    void Stars(std::span<const TStar>) override {}
    void Sprite(TSheet, int32_t, int32_t, int32_t) override {}
    void Text(TFont, int32_t, int32_t, int32_t, std::string_view, int32_t) override {}
    void Gauge(int32_t) override {}
    void Hud(int32_t, int32_t) override {}
    void Flip() override {}
};

class TPlayEvents {
public:
    virtual ~TPlayEvents() = default;
    virtual void PlaySample(TSample sample) = 0;
    // From its start, looping, at full volume.
    virtual void StartSong(TSong song) = 0;
    virtual void StopSong(TSong song) = 0;
    // ESCAPE on the title: the player leaves the game.
    virtual void CloseRequested() = 0;
};

// A key as one poll saw it against the poll before (the kit's numbers).
inline constexpr int32_t kpUp = 0;
inline constexpr int32_t kpReleased = 1;
inline constexpr int32_t kpPressed = 2;
inline constexpr int32_t kpHeld = 3;

struct TKeyPoll {
    int32_t Space = kpUp;
    int32_t Escape = kpUp;
};

class TPlayInput {
public:
    virtual ~TPlayInput() = default;
    // One poll of the keys: each screen polls once a frame.
    virtual TKeyPoll Poll() = 0;
};

// Everything a frame of the step talks to.
struct TFrameIO {
    TPlayDraw& Draw;
    TPlayEvents& Events;
    TPlayInput& Input;
};
