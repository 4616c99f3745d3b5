// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The SDL message step's own state: the gamepads it has opened.
namespace cdx {

// Closes every gamepad opened on hot-plug events.
void CloseControllers();

}  // namespace cdx
