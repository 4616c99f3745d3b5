// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Entries as the JSON the API answers with, written straight into one string: a page of
// 100 entries built as a tree of objects first cost more than the query that read them.
// The text is the same as the tree's compact dump (keys in order, names escaped alike).
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "scores/Store.h"

namespace scores {

// {"at": ..., "frames": ..., "id": "...", "name": ..., "rank": ..., "score": ...}
void AppendEntryJson(std::string& out, const Entry& e);
// {"entries": [...]} and, when given, "total".
std::string EntriesJson(std::span<const Entry> entries, std::optional<int64_t> total);

}  // namespace scores
