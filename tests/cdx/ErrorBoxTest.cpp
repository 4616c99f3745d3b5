// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The start-up error box's text: its one line broken at spaces to fit the box, a word
// too long for a line cut, nothing lost.
#include <gtest/gtest.h>

#include "cdx/ReportError.h"

TEST(ErrorBox, ALongLineIsBrokenAtSpacesToFitTheBox)
{
    const struct {
        const char* line;
        size_t width;
        const char* wrapped;
    } cases[] = {
        {"short", 10, "short"},
        {"exactly ten", 11, "exactly ten"},
        {"one two three four", 9, "one two\nthree\nfour"},
        {"a  doubled   space", 40, "a doubled space"},
        {"abcdefghijkl xy", 5, "abcde\nfghij\nkl xy"},
        {"", 5, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(WrapForBox(c.line, c.width), c.wrapped);
    }
}

TEST(ErrorBox, TheMissingArtFolderSaysItInLinesABoxCanShow)
{
    // The longest message the start gives, about 200 characters on stderr.
    const std::string line =
        "The folder ./art with the game's pictures, fonts and sounds is missing here; building "
        "the game makes it (cmake --build build), so run the game from the build folder or an "
        "installed copy";
    const std::string wrapped = WrapForBox(line);
    size_t start = 0;
    int lines = 0;
    for (size_t end;
         (end = wrapped.find('\n', start)) != std::string::npos || start < wrapped.size();
         start = end + 1) {
        if (end == std::string::npos) end = wrapped.size();
        EXPECT_LE(end - start, kBoxLineWidth);
        ++lines;
    }
    EXPECT_GE(lines, 3);
    std::string joined = wrapped;
    for (char& c : joined) c = c == '\n' ? ' ' : c;
    EXPECT_EQ(joined, line) << "nothing lost";
}
