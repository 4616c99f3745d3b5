// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// PNG files through libpng, for the desktop icon and the contact sheet.
#include <filesystem>
#include <string>

#include "Image.h"

// Empty string on success, else a one-line reason.
std::string WritePng(const std::filesystem::path& path, const ImageRgba& image);
std::string WritePng(const std::filesystem::path& path, const Image& image);
