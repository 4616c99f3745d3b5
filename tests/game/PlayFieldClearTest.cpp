// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A frame clears only the play field when the panel covers the rest: the finished frame
// (cleared, then the panel and scores) must be the one a clear of everything gives,
// whatever the last frame left behind, and the whole surface is cleared whenever the
// panel might not cover its strip.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "FormFixture.h"
#include "cdx/CDXSurface.h"

namespace {

class PlayFieldClear : public FormFixture {};

std::vector<uint32_t> PixelsOf(const CDXSurface& surface)
{
    return {surface.Pixels().begin(), surface.Pixels().end()};
}

TEST_F(PlayFieldClear, FinishedFrameIsTheSameAsAfterAWholeClear)
{
    TForm1& form = Form();
    CDXSurface& back = *form.BackSurface;
    const CDXRect whole{0, 0, back.Width(), back.Height()};
    back.SetClipRect(whole);

    back.FillSurface(0);
    form.DrawHud();
    const std::vector<uint32_t> expected = PixelsOf(back);

    // What the last frame left: a colour everywhere, so any pixel missed shows.
    back.FillSurface(0x123456);
    form.ClearPlayField();
    form.DrawHud();
    EXPECT_TRUE(PixelsOf(back) == expected) << "the panel's strip or the field differs";
}

TEST_F(PlayFieldClear, ClearsEverythingWhereThePanelMightNotCover)
{
    TForm1& form = Form();
    CDXSurface& back = *form.BackSurface;
    const CDXRect whole{0, 0, back.Width(), back.Height()};
    struct Case {
        const char* what;
        CDXRect clip;
        bool dropPanel;
    };
    const Case cases[] = {
        {"a clip that keeps the panel's strip out", {0, 0, 700, back.Height()}, false},
        {"a clip below the top", {0, 10, back.Width(), back.Height()}, false},
        {"no panel sheet", whole, true},
    };
    for (const Case& c : cases) {
        back.SetClipRect(whole);
        back.FillSurface(0x123456);
        back.SetClipRect(c.clip);
        auto panel = c.dropPanel ? std::move(form.PanelSprite) : nullptr;
        form.ClearPlayField();
        if (panel) form.PanelSprite = std::move(panel);
        const auto pixels = PixelsOf(back);
        EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](uint32_t p) { return p == 0; }))
            << c.what;
    }
    back.SetClipRect(whole);
}

}  // namespace
