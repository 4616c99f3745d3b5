// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/LiveKeyTable.h"

namespace cdx {

bool LiveKeyTable::IsDown(int code)
{
    return code >= 0 && code < static_cast<int>(holders_.size()) && holders_[code] > 0;
}

void LiveKeyTable::Press(int code, KeySourceId source)
{
    if (code < 0 || code >= static_cast<int>(holders_.size())) return;
    // holders_[code] equals the number of held_ entries for that code; counting only a new pair
    // keeps key repeats from raising it. Two sources on one code give 2, and releasing one leaves
    // 1, still down.
    if (held_.insert({code, source}).second) ++holders_[code];
}

void LiveKeyTable::Release(int code, KeySourceId source)
{
    if (code < 0 || code >= static_cast<int>(holders_.size())) return;
    if (held_.erase({code, source}) > 0) --holders_[code];
}

void LiveKeyTable::ReleaseAll()
{
    held_.clear();
    holders_.fill(0);
}

void LiveKeyTable::ReleaseDevice(SourceKind kind, int64_t device)
{
    for (auto it = held_.begin(); it != held_.end();) {
        if (it->second.kind == kind && it->second.device == device) {
            // Must come before the erase, which invalidates `it`. The index needs no check, as
            // Press stores only codes in range.
            --holders_[it->first];
            it = held_.erase(it);
        } else {
            ++it;
        }
    }
}

LiveKeyTable& LiveKeyTableInstance()
{
    static LiveKeyTable table;
    return table;
}

KeySource& LiveKeys() { return LiveKeyTableInstance(); }

}  // namespace cdx
