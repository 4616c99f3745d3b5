// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "FuzzSupport.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "cdx/Platform.h"

namespace fuzz {

namespace {

// Rewriting a file for every input is cheap in memory; fall back to the temp folder.
std::filesystem::path ScratchFolder()
{
    // With the error code, a system without /dev/shm just gives false here; the temp folder lookup
    // below throws if it fails.
    std::error_code error;
    if (std::filesystem::is_directory("/dev/shm", error)) return "/dev/shm";
    return std::filesystem::temp_directory_path();
}

// Appends the low bytes of value, lowest first: 0x102030 in 3 bytes gives 30 20 10, the blue,
// green, red order of a 24-bit BMP pixel.
void PutLe(std::string& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

}  // namespace

// The process id keeps fuzzers running side by side off each other's file. Nothing is created
// until Write().
ScratchFile::ScratchFile(std::string_view name)
    : path_((ScratchFolder() /
             ("korvald-fuzz-" + std::to_string(::getpid()) + "-" + std::string(name)))
                .string())
{
}

ScratchFile::~ScratchFile() { ::unlink(path_.c_str()); }

void ScratchFile::Write(std::span<const uint8_t> bytes) const
{
    // Truncating keeps the tail of a longer earlier input out of this one.
    const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    Require(fd >= 0, "cannot create the scratch file " + path_);
    size_t done = 0;
    // write() may take only part of the bytes. Empty input skips the loop and leaves an empty
    // file.
    while (done < bytes.size()) {
        const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
        Require(wrote > 0, "cannot write the scratch file " + path_);
        done += static_cast<size_t>(wrote);
    }
    ::close(fd);
}

void UseHeadlessKit() { cdx::Config().mode = cdx::DisplayMode::Headless; }

std::string CellSheetBmp(int cellWidth, int cellHeight, int columns, int rows)
{
    const int width = cellWidth * columns;
    const int height = cellHeight * rows;
    // BMP rows are padded to four bytes: 10 pixels take 30 bytes, stored as 32.
    const int stride = (width * 3 + 3) & ~3;
    const uint32_t pixelBytes = static_cast<uint32_t>(stride * height);
    std::string out = "BM";
    PutLe(out, 54 + pixelBytes, 4);
    PutLe(out, 0, 4);
    PutLe(out, 54, 4);
    PutLe(out, 40, 4);
    PutLe(out, static_cast<uint32_t>(width), 4);
    PutLe(out, static_cast<uint32_t>(height), 4);
    PutLe(out, 1, 2);
    PutLe(out, 24, 2);
    for (int i = 0; i < 6; ++i) PutLe(out, 0, 4);
    // A positive height in the header means the bottom row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const int cell = (y / cellHeight) * columns + x / cellWidth;
            // A border of key colour round an ink of the cell's own.
            const bool ink = x % cellWidth > 0 && y % cellHeight > 0;
            // Cell 0 gets 0x102030, cell 1 0x1A2B3C. Only each cell's left column and top row are
            // key colour.
            const uint32_t colour =
                ink ? 0x102030u + static_cast<uint32_t>(cell) * 0x0A0B0Cu : 0xFF00FFu;
            PutLe(row, colour, 3);
        }
        row.resize(static_cast<size_t>(stride), '\0');
        out += row;
    }
    return out;
}

// Aborts so that the fuzzer records the input as a crash, also in builds where assert() is
// compiled out.
void Require(bool ok, std::string_view what)
{
    if (ok) return;
    std::fprintf(stderr, "fuzz check failed: %.*s\n", static_cast<int>(what.size()), what.data());
    std::abort();
}

}  // namespace fuzz
