// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// ALSA, under SDL's audio, writes its own lines to standard error when it cannot open a
// device ("ALSA lib pcm.c:...", eight of them on a machine without sound), ahead of the
// one line the game says of it. They are kept back by an error handler that says
// nothing; with --verbose ALSA keeps its own, which writes them in its own words (a
// handler of ours would also show what ALSA itself keeps back while it looks for
// devices). The handler is set through the library as loaded at run time (dlopen), so
// the build needs no ALSA headers and a machine without ALSA nothing of it.

namespace sound {

// Before SDL's audio starts: whether ALSA's lines are shown from then on.
void RouteAlsaMessages(bool shown);

}  // namespace sound
