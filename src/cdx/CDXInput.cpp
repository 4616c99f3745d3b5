// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/CDXInput.h"

#include "cdx/Platform.h"

int CDXInput::Create(void* /*instance*/, void* /*window*/)
{
    // The live key table is always there, so a key source can always be had.
    created_ = true;
    now_.fill(false);
    before_.fill(false);
    return 0;
}

int CDXInput::ReadDevices()
{
    if (!created_) return -1;
    cdx::KeySource& source = cdx::Config().keys ? *cdx::Config().keys : cdx::LiveKeys();
    before_ = now_;
    for (int code = 0; code < static_cast<int>(now_.size()); ++code) {
        now_[code] = source.IsDown(code);
    }
    return 0;
}

int CDXInput::KeyState(int code) const
{
    if (code < 0 || code >= static_cast<int>(now_.size())) return ksUp;
    const bool down = now_[code];
    const bool wasDown = before_[code];
    if (down) return wasDown ? ksHeld : ksPressed;
    return wasDown ? ksReleased : ksUp;
}
