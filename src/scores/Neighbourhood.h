// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// An entry among its neighbours, as both stores give it.
#include <cstdint>
#include <vector>

#include "scores/Store.h"

namespace scores {

// `better` and `worse` come nearest first; the answer is in the table's order, each entry
// ranked from the entry's own rank.
inline std::vector<Entry> Neighbourhood(const Entry& entry, const std::vector<Entry>& better,
                                        const std::vector<Entry>& worse)
{
    std::vector<Entry> all(better.rbegin(), better.rend());
    all.push_back(entry);
    all.insert(all.end(), worse.begin(), worse.end());
    const int64_t first = entry.rank - static_cast<int64_t>(better.size());
    for (size_t i = 0; i < all.size(); ++i) all[i].rank = first + static_cast<int64_t>(i);
    return all;
}

}  // namespace scores
