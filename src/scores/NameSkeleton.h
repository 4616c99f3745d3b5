// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Two names are one when a reader could take one for the other: "Bob", "bob", "Вob"
// (a Cyrillic В) and "B0b" all belong to whoever listed the first of them. A name's
// skeleton is its confusable skeleton (ICU's spoof checker) case-folded afterwards; in
// the other order a Cyrillic letter folds to a small one that no longer looks Latin.
#include <optional>
#include <string>
#include <string_view>

namespace scores {

// The skeleton of a name that CheckName accepted; nullopt when ICU cannot make one.
std::optional<std::string> NameSkeleton(std::string_view name);

}  // namespace scores
