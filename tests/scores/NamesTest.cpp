// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Player names: what is accepted and what is refused, and why.
#include <gtest/gtest.h>

#include "scores/Names.h"

// Feeds scores::CheckName good names here and bad ones in the next test; it answers an empty
// string for a name it accepts and a reason otherwise. The limit counts characters, not bytes: é
// takes two bytes in UTF-8, yet twenty of them pass.
TEST(Names, AcceptPrintableUtf8UpToTwentyCharacters)
{
    for (const char* name :
         {"A", "Ada", "<i>x</i>&amp;", "x'); DROP TABLE t;--", "Zoë Åström", "日本語の名前", "🚀🚀🚀",
          "a b", "12345678901234567890", "ééééééééééééééééééé\u00e9"}) {
        EXPECT_EQ(scores::CheckName(name), "") << name;
    }
}

TEST(Names, RefuseEverythingElseWithAReason)
{
    // These are std::string rather than char pointers so that the NUL case keeps its eight bytes;
    // read as a C string it would end at "nul".
    const std::string cases[] = {
        "",
        "123456789012345678901",
        " lead",
        "trail ",
        "\u00a0nbsp",
        "tab\there",
        "new\nline",
        std::string("nul\0byte", 8),
        "del\x7f",
        "c1\u0085",
        "zero\u200bwidth",
        "rtl\u202eoverride",
        "bom\ufeff",
        "private\ue000",
        "plane15\U000F0000",
        "nonchar\uffff",
        "line\u2028sep",
        "\xff\xfe",
        "overlong \xc0\xaf",
        "surrogate \xed\xa0\x80",
        "cut \xe6\x97",
        "too high \xf4\x90\x80\x80",
    };
    for (const std::string& name : cases) {
        EXPECT_NE(scores::CheckName(name), "") << "accepted: " << name;
    }
}

// Names that would show as nothing, or as another name: each refused, saying which
// character, while the same characters where they belong in an emoji pass.
TEST(Names, NothingThatShowsAsNothingOrAsABlank)
{
    struct Case {
        const char* name;
        const char* reason;  // a part of the message; empty: accepted
    };
    const Case cases[] = {
        // Whole names of one blank-looking character.
        {"\u3164", "as a blank (U+3164)"},
        {"\u115f", "as a blank (U+115F)"},
        {"\u1160", "as a blank (U+1160)"},
        {"\uffa0", "as a blank (U+FFA0)"},
        {"\u2800", "as a blank (U+2800)"},
        {"ab\u2800cd", "as a blank (U+2800)"},
        // Inside a name: "Bo͏b" looks exactly like "Bob".
        {"Bo\u034fb", "shows as nothing (U+034F)"},
        {"Bo\u180bb", "shows as nothing (U+180B)"},
        {"Bo\u17b5b", "shows as nothing (U+17B5)"},
        {"Bo\ufe0fb", "shows as nothing (U+FE0F)"},
        {"Bob\ufe0f", "shows as nothing (U+FE0F)"},
        {"\ufe0fBob", "shows as nothing (U+FE0F)"},
        {"Bo\u2060b", "shows as nothing (U+2060)"},
        {"Bo\u200db", "shows as nothing (U+200D)"},
        {"\U000E0100Bob", "shows as nothing (U+E0100)"},
        {"Bo\U000E0041b", "shows as nothing (U+E0041)"},  // a tag letter
        // Selectors: only the emoji's own, one, right after an emoji.
        {"\u2764\ufe0f", ""},
        {"\u2764\ufe0e", ""},
        {"\u2764\ufe0f\ufe0f", "shows as nothing (U+FE0F)"},
        {"\U0001F600\ufe00", "shows as nothing (U+FE00)"},
        {"\u6f22\U000E0100", "shows as nothing (U+E0100)"},
        {"#\ufe0f\u20e3 1\ufe0f\u20e3", ""},  // keycaps
        {"\U0001F44D\U0001F3FD\ufe0f", ""},   // a skin tone, then the selector
        // The joiner: only inside a joined emoji of Unicode's list.
        {"\U0001F468\u200d\U0001F469\u200d\U0001F467", ""},  // a family
        {"\U0001F469\U0001F3FD\u200d\U0001F4BB", ""},        // a coder, skin tone
        {"\U0001F3F3\ufe0f\u200d\U0001F308 Ann", ""},        // a rainbow flag
        {"\u2764\ufe0f\u200d\U0001F525", ""},                // a heart on fire
        {"\U0001F468\u200d\U0001F469\U0001F468\u200d\U0001F469", "no one emoji"},  // two
        {"\U0001F680\u200d\U0001F680", "no one emoji"},
        {"\U0001F600\u200d", "shows as nothing (U+200D)"},
        {"\u200d\U0001F600", "shows as nothing (U+200D)"},
        {"a\u200d\U0001F600", "shows as nothing (U+200D)"},
        {"\u00a9\u200d\u00ae", "no one emoji"},
    };
    for (const Case& c : cases) {
        const std::string fault = scores::CheckName(c.name);
        if (*c.reason == '\0') {
            EXPECT_EQ(fault, "") << c.name;
        } else {
            EXPECT_NE(fault.find(c.reason), std::string::npos)
                << c.name << ": \"" << fault << "\", not \"" << c.reason << "\"";
        }
    }
}
