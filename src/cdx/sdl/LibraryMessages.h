// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the libraries under the window say of themselves on standard error: Wayland's
// client library, which SDL tries when no X display answers ("error: XDG_RUNTIME_DIR is
// invalid ..."), is kept back unless asked for (--verbose), then marked as its own; SDL's
// own log always goes out marked "korvald: SDL: ". Wayland's handler is set through the
// library as loaded at run time, so the build needs no Wayland headers.

namespace cdx {

// Before SDL's video starts.
void RouteWindowLibraryMessages(bool shown);

}  // namespace cdx
