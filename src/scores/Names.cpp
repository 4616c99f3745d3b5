// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/Names.h"

#include <unicode/uchar.h>
#include <unicode/utf16.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <span>
#include <vector>

namespace scores {
namespace {

// Decodes strict UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
std::optional<std::vector<char32_t>> Decode(std::string_view text)
{
    std::vector<char32_t> out;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        // The lead byte gives `extra`, the number of continuation bytes to follow, the first bits
        // of `c`, and `min`, the smallest code point that needs this length. C3 A9 gives extra 1
        // and c = 0x03, then (0x03 << 6) | 0x29 = 0xE9.
        int extra = 0;
        char32_t c = 0, min = 0;
        if (b < 0x80) {
            c = b;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, c = b & 0x1F, min = 0x80;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, c = b & 0x0F, min = 0x800;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, c = b & 0x07, min = 0x10000;
        } else {
            return std::nullopt;
        }
        // Keeps the reads below inside the text: a lone C3 has 0 + 1 >= 1 and is refused.
        if (i + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // The value must be whole before it is checked: C0 80 decodes to 0, below its min of 0x80,
        // so an overlong form fails here.
        if (extra > 0 && (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))) {
            return std::nullopt;
        }
        out.push_back(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}

bool InRange(char32_t c, char32_t low, char32_t high) { return c >= low && c <= high; }

bool IsControl(char32_t c) { return c < 0x20 || InRange(c, 0x7F, 0x9F); }

// The format characters (Unicode category Cf) and the line and paragraph separators.
bool IsFormat(char32_t c)
{
    // Both ends of a range are included. The zero-width joiner U+200D lies in the 200B row, so
    // emoji joined with it are refused.
    static constexpr char32_t kRanges[][2] = {
        {0x00AD, 0x00AD},   {0x0600, 0x0605},   {0x061C, 0x061C},   {0x06DD, 0x06DD},
        {0x070F, 0x070F},   {0x0890, 0x0891},   {0x08E2, 0x08E2},   {0x180E, 0x180E},
        {0x200B, 0x200F},   {0x2028, 0x202E},   {0x2060, 0x2064},   {0x2066, 0x206F},
        {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},   {0x110BD, 0x110BD}, {0x110CD, 0x110CD},
        {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0001, 0xE0001},
        {0xE0020, 0xE007F},
    };
    for (const auto& range : kRanges) {
        if (InRange(c, range[0], range[1])) return true;
    }
    return false;
}

bool IsPrivateUse(char32_t c)
{
    // The second range covers planes 15 and 16 whole, so U+FFFFE is reported as private-use:
    // CheckName asks this before IsNonCharacter.
    return InRange(c, 0xE000, 0xF8FF) || InRange(c, 0xF0000, 0x10FFFF);
}

// The mask drops the plane and the lowest bit, which catches the last two code points of a plane:
// 0x1FFFF & 0xFFFE is 0xFFFE.
bool IsNonCharacter(char32_t c) { return InRange(c, 0xFDD0, 0xFDEF) || (c & 0xFFFE) == 0xFFFE; }

bool IsSpace(char32_t c)
{
    return c == 0x20 || c == 0xA0 || c == 0x1680 || InRange(c, 0x2000, 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

bool Has(char32_t c, UProperty property)
{
    return u_hasBinaryProperty(static_cast<UChar32>(c), property) != 0;
}

// Characters that take up no room of their own: joiners, fillers, selectors, tags, and
// whatever Unicode may yet add to them.
bool IsDefaultIgnorable(char32_t c) { return Has(c, UCHAR_DEFAULT_IGNORABLE_CODE_POINT); }

// Characters that show as a blank space, wider or narrower, without being spaces or
// default-ignorable: the braille blank and the Hangul fillers (those are ignorable now,
// but fonts draw them blank, so they are named here in any case).
bool LooksBlank(char32_t c)
{
    return c == 0x2800 || c == 0x3164 || c == 0x115F || c == 0x1160 || c == 0xFFA0;
}

bool IsPresentationSelector(char32_t c) { return c == 0xFE0E || c == 0xFE0F; }
constexpr char32_t kZeroWidthJoiner = 0x200D;

// An emoji that a sequence can start with: not the digits, '#' and '*', which are
// emoji only as keycaps.
bool IsEmojiBase(char32_t c) { return c >= 0x80 && Has(c, UCHAR_EMOJI); }

// An emoji from `at` with its skin tone and presentation selector, then any emoji joined
// to it: where it ends, and whether a joiner was in it.
struct EmojiRun {
    size_t end = 0;
    bool joined = false;
};

EmojiRun ReadEmojiRun(std::span<const char32_t> chars, size_t at)
{
    EmojiRun run{at, false};
    while (true) {
        ++run.end;  // the base, then at most one skin tone and one selector
        if (run.end < chars.size() && Has(chars[run.end], UCHAR_EMOJI_MODIFIER)) ++run.end;
        if (run.end < chars.size() && IsPresentationSelector(chars[run.end])) ++run.end;
        if (run.end + 1 < chars.size() && chars[run.end] == kZeroWidthJoiner &&
            IsEmojiBase(chars[run.end + 1])) {
            run.joined = true;
            ++run.end;
            continue;
        }
        return run;
    }
}

// Joined emoji that make one emoji of Unicode's list (a family, a flag, a profession):
// any other joining shows as the emoji side by side, like the same name without it.
bool IsOneEmoji(std::span<const char32_t> chars)
{
    std::vector<UChar> utf16;
    for (const char32_t c : chars) {
        UChar units[U16_MAX_LENGTH];
        int32_t length = 0;
        U16_APPEND_UNSAFE(units, length, static_cast<UChar32>(c));  // c is a scalar value
        utf16.insert(utf16.end(), units, units + length);
    }
    return u_stringHasBinaryProperty(utf16.data(), static_cast<int32_t>(utf16.size()),
                                     UCHAR_RGI_EMOJI_ZWJ_SEQUENCE) != 0;
}

std::string CodePoint(char32_t c)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// What is wrong with the character at `i` outside an emoji sequence; empty when nothing.
std::string CharacterFault(std::span<const char32_t> chars, size_t i)
{
    const char32_t c = chars[i];
    if (IsControl(c)) return "the name holds a control character";
    // The keycaps' digits, '#' and '*' take an emoji's presentation selector too.
    if (IsPresentationSelector(c) && i > 0 && Has(chars[i - 1], UCHAR_EMOJI)) return {};
    if (LooksBlank(c)) {
        return "the name holds a character that shows as a blank (" + CodePoint(c) + ")";
    }
    if (IsDefaultIgnorable(c)) {
        return "the name holds a character that shows as nothing (" + CodePoint(c) + ")";
    }
    if (IsFormat(c)) return "the name holds an invisible formatting character";
    if (IsPrivateUse(c)) return "the name holds a private-use character";
    if (IsNonCharacter(c)) return "the name holds a non-character";
    return {};
}

}  // namespace

std::string CheckName(std::string_view name)
{
    const auto decoded = Decode(name);
    if (!decoded) return "the name is not valid UTF-8";
    const std::span<const char32_t> chars = *decoded;
    if (chars.empty()) return "the name is empty";
    if (chars.size() > kMaxNameCharacters) {
        return "the name is longer than " + std::to_string(kMaxNameCharacters) + " characters";
    }
    for (size_t i = 0; i < chars.size();) {
        if (IsEmojiBase(chars[i])) {
            const EmojiRun run = ReadEmojiRun(chars, i);
            if (run.joined && !IsOneEmoji(chars.subspan(i, run.end - i))) {
                return "the name joins emoji that make no one emoji (" +
                       CodePoint(kZeroWidthJoiner) + ")";
            }
            i = run.end;
            continue;
        }
        if (std::string fault = CharacterFault(chars, i); !fault.empty()) return fault;
        ++i;
    }
    if (IsSpace(chars.front()) || IsSpace(chars.back())) {
        return "the name starts or ends with a space";
    }
    return {};
}

}  // namespace scores
