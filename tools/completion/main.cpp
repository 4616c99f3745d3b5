// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// completion: writes the bash completion of the korvald command from its table of
// options.
//
//   completion FILE
#include <cstdio>
#include <fstream>

#include "app/Usage.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "completion: use completion FILE\n");
        return 2;
    }
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << BashCompletion();
    out.close();
    if (!out) {
        std::fprintf(stderr, "completion: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
