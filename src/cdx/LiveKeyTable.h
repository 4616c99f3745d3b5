// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The window's key table. Several physical sources (a key, a mouse button, a gamepad
// button) can hold one key code; the code is down while any of them is down, and the
// release of one source never releases another.
#include <array>
#include <compare>
#include <cstdint>
#include <set>
#include <utility>

#include "cdx/Platform.h"

namespace cdx {

enum class SourceKind { Keyboard, Mouse, Controller };

struct KeySourceId {
    SourceKind kind = SourceKind::Keyboard;
    int64_t device = 0;
    int64_t button = 0;
    auto operator<=>(const KeySourceId&) const = default;
};

class LiveKeyTable : public KeySource {
public:
    bool IsDown(int code) override;

    // Idempotent: a repeated press or an unmatched release of a source changes nothing.
    void Press(int code, KeySourceId source);
    void Release(int code, KeySourceId source);
    void ReleaseAll();
    // Releases every source of one gamepad (it was unplugged).
    void ReleaseDevice(SourceKind kind, int64_t device);

private:
    std::array<int, 256> holders_{};
    std::set<std::pair<int, KeySourceId>> held_;
};

LiveKeyTable& LiveKeyTableInstance();

}  // namespace cdx
