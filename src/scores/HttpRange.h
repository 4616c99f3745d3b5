// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A Range header read the only way the server honours it: one range of bytes, or none.
// Several ranges, or anything that is not one plain range, ask for the whole file.
#include <cstdint>
#include <string_view>

namespace scores {

struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable } kind = Kind::Whole;
    uint64_t first = 0;  // Part: the first and last byte sent
    uint64_t last = 0;
};

ByteRange ReadRange(std::string_view header, uint64_t size);

}  // namespace scores
