// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the game tells a player about itself: keys, options, files, environment and exit
// codes. One text, written out two ways, so --help and the manual page always agree; the
// options come from the command line's own table, which also gives the shell's
// completion.
#include <string>
#include <string_view>
#include <vector>

struct UsageEntry {
    std::string term;  // "--frames N", "SPACE", "./Korvald.ini"
    std::string text;  // one paragraph
};

struct UsageSection {
    std::string title;  // "Options"
    std::string intro;  // a paragraph before the entries; may be empty
    std::vector<UsageEntry> entries;
};

struct UsageDocument {
    std::string name;      // "korvald"
    std::string summary;   // the one line under NAME
    std::string synopsis;  // "korvald [OPTION]..."
    std::string description;
    std::vector<UsageSection> sections;
};

const UsageDocument& Usage();

// The --help text.
std::string UsageText();

// The manual page (section 6) in roff, dated `date` (YYYY-MM-DD) for `version`.
std::string ManualPage(std::string_view version, std::string_view date);

// The bash completion of the `korvald` command: the options' names, and file names for
// the values that are files.
std::string BashCompletion();
