// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Building blocks of input scripts.
#include <string>

inline std::string KeyLine(long frame, const char* key, bool down)
{
    return std::to_string(frame) + " " + key + (down ? " down\n" : " up\n");
}

// SPACE down in `frame`, up in the next: a tap the poll sees.
inline std::string Tap(long frame, const char* key = "space")
{
    return KeyLine(frame, key, true) + KeyLine(frame + 1, key, false);
}
