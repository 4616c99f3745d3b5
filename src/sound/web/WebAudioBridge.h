// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The page's sound output: a function of our JavaScript library (korvald_web.js).

extern "C" {

// Starts the page's sound output at `rate`; it pulls frames with korvald_web_mix. 0 when
// the page has no sound.
int korvald_web_audio_start(int rate);
}
