// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Writing finished files: a temporary beside the target, then a rename, so a failed
// run never leaves a half-written asset under the real name.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

// Empty string on success, else a one-line reason naming the file.
std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes);
