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
