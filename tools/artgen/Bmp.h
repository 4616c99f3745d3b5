// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Windows BMP files: 24 bits per pixel, uncompressed, rows bottom-up padded to 4 bytes.
#include <cstdint>
#include <vector>

#include "Image.h"

std::vector<uint8_t> EncodeBmp(const Image& image);
