// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// When the X connection under SDL breaks (the server stopped, xkill) or the window is
// destroyed under us, Xlib ends the process at once by default, before anything is
// saved. These handlers save the high score first, say one line and end with exit 1.
namespace cdx {

// Installs the handlers on the X library SDL uses, if it uses one; again after SDL has
// put in its own.
void WatchForLostDisplay();

}  // namespace cdx
