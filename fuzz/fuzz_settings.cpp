// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Settings texts: any bytes, through the text rules in memory (the fuzz build's size
// limit is small, so texts at and past it come up on their own). Reading gives a value or
// nothing; saving a high score keeps the larger of the text's and ours, keeps every other
// section and key, and never makes what could not be read back. The file around the
// rules (lock, temporary file, rename) has tests of its own.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "vcl/IniText.h"

// An input frees a few kilobytes: a quarantine of freed memory far smaller than the
// sanitizer's 256 MiB still catches a use after free within it, and reusing warm memory
// instead of touching fresh pages nearly doubles the pace.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const bool tooLarge = text.size() > ini::kMaxReadBytes;
    const bool eightBit = text.find('\0') == std::string_view::npos &&
                          !text.starts_with("\xFF\xFE") && !text.starts_with("\xFE\xFF");

    const auto high = ini::ReadInteger(text, "Settings", "Hi");
    const auto other = ini::ReadInteger(text, "Video", "Gamma");
    const auto elsewhere = ini::ReadInteger(text, "Other", "Hi");
    fuzz::Require(!tooLarge || (!high && !other), "a text over the limit is not read");

    // Ours beats the text's by one, or loses to it by one, by turns.
    const int base = high.value_or(0);
    const bool oursWins = size % 2 == 0 || !high;
    const int ours = oursWins ? (base == INT32_MAX ? base : base + 1) : base - (base > INT32_MIN);
    const ini::Edit edit = ini::WithLargerInteger(text, "Settings", "Hi", ours);
    if (edit.error.empty()) {
        fuzz::Require(!tooLarge, "a text over the limit is refused");
        const std::string_view saved = edit.changed ? std::string_view(edit.text) : text;
        // A text that already holds the better score needs no edit, whatever it is.
        fuzz::Require(eightBit || !edit.changed, "a UTF-16 text is never edited");
        fuzz::Require(saved.size() <= ini::kMaxReadBytes, "what is written can be read back");
        const auto kept = ini::ReadInteger(saved, "Settings", "Hi");
        fuzz::Require(kept && *kept == std::max(ours, high.value_or(ours)), "the larger wins");
        fuzz::Require(edit.changed == (!high || ours > *high), "written only when ours is better");
        fuzz::Require(ini::ReadInteger(saved, "Video", "Gamma") == other, "another section kept");
        fuzz::Require(ini::ReadInteger(saved, "Other", "Hi") == elsewhere,
                      "the same key elsewhere is kept");
    } else {
        fuzz::Require(!edit.changed, "a refused edit changes nothing");
        fuzz::Require(tooLarge || !eightBit ||
                          (text.size() > ini::kMaxBytes && text.size() + 40 > ini::kMaxReadBytes),
                      "a text up to the limit always takes our save: " + edit.error);
    }
    return 0;
}
