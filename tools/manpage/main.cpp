// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// manpage: writes the game's manual page (section 6) from the text --help shows.
//
//   manpage VERSION DATE FILE
#include <cstdio>
#include <fstream>

#include "app/Usage.h"

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "manpage: use manpage VERSION YYYY-MM-DD FILE\n");
        return 2;
    }
    std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
    out << ManualPage(argv[1], argv[2]);
    out.close();
    if (!out) {
        std::fprintf(stderr, "manpage: cannot write %s\n", argv[3]);
        return 1;
    }
    return 0;
}
