// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The page's side of the platform: functions of our JavaScript library (korvald_web.js).
// The sound's side of the page has its own header (sound/web/WebAudioBridge.h).
#include <cstdint>

extern "C" {

// One change of a key source, as the page saw it.
struct WebKeyEvent {
    int32_t code;        // kKeySpace or kKeyEscape
    int32_t down;        // 1 pressed, 0 released
    int32_t sourceKind;  // cdx::SourceKind
    int32_t releaseAll;  // 1: the page lost focus; every source is up
    double device;
    double button;
};

// Waits (the page runs on) for the next animation frame; returns the real milliseconds
// since the one before, 0 for the first.
double korvald_web_wait_animation_frame();
// Waits (the page runs on) until the player's first gesture on the page.
void korvald_web_wait_for_player();
// Takes the oldest key change the page has queued; 0 when there is none.
int korvald_web_next_key_event(WebKeyEvent* event);
// Shows 0x00RRGGBB pixels on the page's canvas.
void korvald_web_present(const uint32_t* pixels, int width, int height);
// Draws the pixels on the canvas and keeps the canvas's PNG under `name` for the page.
// 0 on success.
int korvald_web_save_picture(const uint32_t* pixels, int width, int height, const char* name);
void korvald_web_show_error(const char* text);
// A game has just ended with `score` (the page saves the high score, offers the
// recording and its submission).
void korvald_web_game_over(int32_t score);
// The title has come up (1) or given way to a game (0).
void korvald_web_title(int onTitle);
// The program has ended with `code`.
void korvald_web_finished(int code);
// 1 once when the page has asked the program to close (to start a run of another kind:
// the day's challenge, the attract loop); the close is a window's close, saved and ended.
int korvald_web_close_asked();
}
