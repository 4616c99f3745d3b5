// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Small helpers for reading what a test or a game wrote.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The whole file; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);

// The whole file as bytes, for a file the test needs: one it cannot open fails the test.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path);

// How many lines of `text` contain `needle` (every line for an empty needle).
int CountLines(const std::string& text, const std::string& needle);
