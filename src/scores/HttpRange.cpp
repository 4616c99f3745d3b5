// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/HttpRange.h"

#include <optional>

namespace scores {
namespace {

// Parses one "bytes=" range against a file's size. Number accepts plain digits only, and at most
// 18 of them, so its sum cannot overflow 64 bits; ReadRange turns a failed parse into the default,
// the whole file.
std::optional<uint64_t> Number(std::string_view text)
{
    if (text.empty() || text.size() > 18) return std::nullopt;
    uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value;
}

}  // namespace

ByteRange ReadRange(std::string_view header, uint64_t size)
{
    using Kind = ByteRange::Kind;
    constexpr std::string_view kUnit = "bytes=";
    if (header.substr(0, kUnit.size()) != kUnit) return {};
    const std::string_view spec = header.substr(kUnit.size());
    const size_t dash = spec.find('-');
    if (dash == std::string_view::npos || spec.find(',') != std::string_view::npos) return {};
    const std::string_view from = spec.substr(0, dash), to = spec.substr(dash + 1);
    if (from.empty()) {  // the last n bytes
        const auto n = Number(to);
        if (!n) return {};
        if (*n == 0 || size == 0) return {Kind::Unsatisfiable};
        // With size 1000, "-200" gives 800 to 999, and "-5000" starts at 0.
        return {Kind::Part, *n >= size ? 0 : size - *n, size - 1};
    }
    const auto first = Number(from);
    // An open end, "500-", becomes the largest value and is cut to size - 1 below.
    const auto last = to.empty() ? std::optional<uint64_t>(UINT64_MAX) : Number(to);
    if (!first || !last || *last < *first) return {};
    // This also catches an empty file, so size - 1 below never wraps.
    if (*first >= size) return {Kind::Unsatisfiable};
    return {Kind::Part, *first, *last >= size ? size - 1 : *last};
}

}  // namespace scores
