// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The keyboard reader: one snapshot of the physical key state per poll, compared with
// the snapshot before it.
#include <array>

enum KeyStateValue : int { ksUp = 0, ksReleased = 1, ksPressed = 2, ksHeld = 3 };

inline constexpr int kKeySpace = 32;
inline constexpr int kKeyEscape = 27;

class CDXInput {
public:
    // 0 on success, negative on failure (no key source configured).
    int Create(void* instance, void* window);
    // One poll: takes the current physical state of every key. 0 on success.
    int ReadDevices();
    // The state of key `code` (0..255) as of the last poll; ksUp for other codes.
    int KeyState(int code) const;

private:
    bool created_ = false;
    std::array<bool, 256> now_{};
    std::array<bool, 256> before_{};
};
