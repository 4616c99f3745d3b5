// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The songs and samples of art/, composed and synthesized in code.
#include <filesystem>
#include <string>

// Writes korvald_intro.s3m, korvald_game.mod, korvald_missile.wav and korvald_boom.wav
// into `dir`. Empty string on success, else a one-line reason.
std::string WriteAudioAssets(const std::filesystem::path& dir);
