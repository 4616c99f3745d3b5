// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "support/Files.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>

namespace {

// Reads whole files in binary mode, so no line ending is translated, and keeps a file that cannot
// be opened (nullopt) apart from an empty one. ReadFile drops that difference and returns an empty
// string, while ReadBytes records a test failure.
std::optional<std::string> Read(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

std::string ReadFile(const std::filesystem::path& path) { return Read(path).value_or(""); }

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    const auto text = Read(path);
    if (!text) {
        ADD_FAILURE() << "cannot read " << path;
        return {};
    }
    return {text->begin(), text->end()};
}

int CountLines(const std::string& text, const std::string& needle)
{
    // A final newline adds no line: "a\nb\n" counts as two.
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) n += line.find(needle) != std::string::npos;
    return n;
}
