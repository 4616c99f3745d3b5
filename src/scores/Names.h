// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Player names: 1 to 20 characters of printable UTF-8. No control, format, private-use,
// surrogate or non-character code points, no line or paragraph separators, nothing that
// shows as nothing (Unicode's default-ignorable characters) or as a blank (the braille
// blank, the Hangul fillers), and no space at either end. An emoji's presentation
// selector (U+FE0E, U+FE0F) only right after an emoji, and the zero-width joiner only
// inside a joined emoji of Unicode's list. Stored as given; whoever shows one escapes it.
#include <string>
#include <string_view>

namespace scores {

inline constexpr size_t kMaxNameCharacters = 20;

// Empty when the name is fine, else one line saying what is wrong.
std::string CheckName(std::string_view name);

}  // namespace scores
