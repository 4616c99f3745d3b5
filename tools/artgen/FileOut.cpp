// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "FileOut.h"

#include <fstream>
#include <system_error>

// Writes the bytes to a sibling named with an added ".part" and renames it to the target once the
// stream has closed without error; a failed rename removes the temporary.
std::string WriteFileAtomically(const std::filesystem::path& path, std::span<const uint8_t> bytes)
{
    std::filesystem::path temp = path;
    temp += ".part";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) return "cannot create " + temp.string();
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the buffer, so the check has to come after it to catch a late write
        // error.
        out.close();
        if (!out) return "cannot write " + temp.string();
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        std::filesystem::remove(temp, error);
        return "cannot rename " + temp.string() + " to " + path.string();
    }
    return {};
}
