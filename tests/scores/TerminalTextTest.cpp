// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What the operator's terminal is shown of a name or a reason: readable in any script,
// obeyed in nothing.
#include <gtest/gtest.h>

#include "scores/TerminalText.h"

TEST(TerminalText, ControlsDirectionMarksAndBrokenBytesAreShownNotSent)
{
    const struct {
        std::string text, shown;
    } cases[] = {
        {"Zoë 東京 🚀", "Zoë 東京 🚀"},
        {"a\x1b[2Jb", "a\\x1b[2Jb"},
        {"line\nnext\r", "line\\x0anext\\x0d"},
        {"tab\there\x7f", "tab\\x09here\\x7f"},
        {std::string("nul\0x", 5), "nul\\x00x"},
        {"back\\x1b", "back\\\\x1b"},  // an escape typed as text stays told apart
        {"\xc2\x9b"
         "31m",
         "\\u{009b}31m"},  // C1 control sequence introducer
        {"abc\xe2\x80\xae"
         "def",
         "abc\\u{202e}def"},                                   // right-to-left override
        {"\xe2\x81\xa6x\xe2\x80\xa8", "\\u{2066}x\\u{2028}"},  // isolate, line separator
        {"\xff\xfe", "\\xff\\xfe"},
        {"\xc0\xaf", "\\xc0\\xaf"},           // overlong '/'
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},  // a surrogate
        {"cut\xe2\x82", "cut\\xe2\\x82"},     // a sequence cut short
    };
    for (const auto& c : cases) EXPECT_EQ(scores::EscapeForTerminal(c.text), c.shown) << c.shown;
}
