// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the fuzz targets share: a scratch file for readers that take a path, a headless
// display for the loaders that want one, and a check that stops the run loudly.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// A file of its own in a memory-backed folder when there is one, removed at exit.
class ScratchFile {
public:
    explicit ScratchFile(std::string_view name);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    // Replaces the file's bytes.
    void Write(std::span<const uint8_t> bytes) const;
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Switches the kit to its headless backend, once.
void UseHeadlessKit();

// A small 24-bit bitmap of `columns` x `rows` cells of the given size, each cell a
// colour of its own on a keyed background.
std::string CellSheetBmp(int cellWidth, int cellHeight, int columns, int rows);

// Aborts with the message when `ok` is false, so the fuzzer keeps the input.
void Require(bool ok, std::string_view what);

}  // namespace fuzz
