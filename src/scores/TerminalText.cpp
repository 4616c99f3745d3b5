// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/TerminalText.h"

#include <cstdint>
#include <cstdio>

namespace scores {
namespace {

// The length of the valid UTF-8 sequence at `at` and its code point; 0 when it is none
// (overlong forms, surrogates and values past U+10FFFF included).
size_t Sequence(std::string_view text, size_t at, char32_t& point)
{
    // The cast keeps bytes from 0x80 up positive where char is signed, so the range tests below
    // work.
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char first = byte(0);
    size_t length = 0;
    if (first < 0x80) {
        point = first;
        return 1;
    }
    // 0xc0 and 0xc1 could only start overlong two-byte forms. Leaving them out here is why the
    // overlong test below has no case for length 2.
    if (first >= 0xc2 && first <= 0xdf) {
        length = 2;
        point = first & 0x1f;
    } else if (first >= 0xe0 && first <= 0xef) {
        length = 3;
        point = first & 0x0f;
    } else if (first >= 0xf0 && first <= 0xf4) {
        length = 4;
        point = first & 0x07;
    } else {
        // Continuation bytes (0x80 to 0xbf) and 0xf5 to 0xff cannot start a sequence either.
        return 0;
    }
    if (at + length > text.size()) return 0;
    // Each continuation byte adds six bits: e2 82 ac goes from 0x2 to 0x82 to 0x20ac. On a failure
    // `point` may hold a partial value, so callers test the length first.
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xc0) != 0x80) return 0;
        point = (point << 6) | (byte(i) & 0x3f);
    }
    const bool overlong = (length == 3 && point < 0x800) || (length == 4 && point < 0x10000);
    if (overlong || (point >= 0xd800 && point <= 0xdfff) || point > 0x10ffff) return 0;
    return length;
}

bool Unsafe(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace

std::string EscapeForTerminal(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    char buffer[16];
    for (size_t at = 0; at < text.size();) {
        char32_t point = 0;
        const size_t length = Sequence(text, at, point);
        if (length == 0) {
            // Only the one bad byte is consumed, so a valid character right after it is still
            // read: e2 41 becomes \xe2A.
            std::snprintf(buffer, sizeof buffer, "\\x%02x", static_cast<unsigned char>(text[at]));
            out += buffer;
            ++at;
            continue;
        }
        // Doubling the backslash keeps a typed \x1b distinct from an escape written here.
        if (point == '\\') {
            out += "\\\\";
        } else if (Unsafe(point)) {
            std::snprintf(buffer, sizeof buffer, point < 0x80 ? "\\x%02x" : "\\u{%04x}",
                          static_cast<unsigned>(point));
            out += buffer;
        } else {
            out.append(text.substr(at, length));
        }
        at += length;
    }
    return out;
}

}  // namespace scores
