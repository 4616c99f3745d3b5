// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The settings file's text rules, apart from any file system: integer keys in named
// sections, read and rewritten so that every other section, key, comment, line ending
// and byte-order mark stays exactly as it was.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ini {

// A settings file of anyone's making up to this size is read and always takes our saves.
// The fuzz build makes it small, so that texts at and past it are as quick to try as any
// other.
#ifdef KORVALD_INI_MAX_BYTES
inline constexpr std::size_t kMaxBytes = KORVALD_INI_MAX_BYTES;
#else
inline constexpr std::size_t kMaxBytes = 1u << 20;
#endif
// What our saves can add to such a file: a section header and every key of ours (the
// player's settings have eight), each with an old line we could not read kept as a
// comment above it, and a line end for a last line that had none.
inline constexpr std::size_t kSaveRoom = 1024;
// The reader's limit, and so the writer's: a text longer than this is neither read nor
// written, and nothing we write is longer, so it always reads back.
inline constexpr std::size_t kMaxReadBytes = kMaxBytes + kSaveRoom;

// The key's value in the first section of that name (names compare without case);
// nullopt for a missing section or key, a text that is not a whole number, or a number
// outside the signed 32-bit range.
std::optional<int> ReadInteger(std::string_view content, const std::string& section,
                               const std::string& key);

// The key's text in the first section of that name, without the blanks around it;
// nullopt for a missing section or key.
std::optional<std::string> ReadString(std::string_view content, const std::string& section,
                                      const std::string& key);

struct Edit {
    std::string text;      // the new text
    bool changed = false;  // false: nothing needs writing
    std::string error;     // set when the edit cannot be made; nothing is to be written
};

// The text with the key set to `value`, creating section and key as needed. A value
// there that is not a number we can read (a note after it, too many digits) is not
// lost: its line stays, turned into a comment, and the new line goes below it. A text
// that is not 8-bit text (NUL bytes: UTF-16) is refused, since what we add would not
// be read.
Edit WithInteger(std::string_view content, const std::string& section, const std::string& key,
                 int value);

// The same, unless the text already holds a value at least as large: the larger one wins.
Edit WithLargerInteger(std::string_view content, const std::string& section, const std::string& key,
                       int value);

struct Entry {
    std::string key;
    int value;
    bool onlyIfMissing = false;  // a line the section already has for the key is kept
};

// Every entry set in the section as WithInteger does, in one edit: all or nothing.
Edit WithIntegers(std::string_view content, const std::string& section,
                  std::span<const Entry> entries);

}  // namespace ini
