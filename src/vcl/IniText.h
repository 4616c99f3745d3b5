// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The settings file's text rules, apart from any file system: integer keys in named
// sections, read and rewritten so that every other section, key, comment, line ending
// and byte-order mark stays exactly as it was.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ini {

// A settings text longer than this is not ours: it is neither read nor written. The fuzz
// build makes it small, so that texts at and past it are as quick to try as any other.
#ifdef KORVALD_INI_MAX_BYTES
inline constexpr std::size_t kMaxBytes = KORVALD_INI_MAX_BYTES;
#else
inline constexpr std::size_t kMaxBytes = 1u << 20;
#endif

// The key's value in the first section of that name (names compare without case);
// nullopt for a missing section or key, a text that is not a whole number, or a number
// outside the signed 32-bit range.
std::optional<int> ReadInteger(std::string_view content, const std::string& section,
                               const std::string& key);

struct Edit {
    std::string text;      // the new text
    bool changed = false;  // false: nothing needs writing
    std::string error;     // set when the edit cannot be made; nothing is to be written
};

// The text with the key set to `value`, creating section and key as needed.
Edit WithInteger(std::string_view content, const std::string& section, const std::string& key,
                 int value);

// The same, unless the text already holds a value at least as large: the larger one wins.
Edit WithLargerInteger(std::string_view content, const std::string& section, const std::string& key,
                       int value);

}  // namespace ini
