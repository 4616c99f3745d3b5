// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A note for the player goes over a copy of the picture on its way to the screen: the
// picture the game drew, which screenshots save and traces hash, never holds it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "cdx/CDXSurface.h"
#include "cdx/Display.h"
#include "cdx/OnScreenNote.h"
#include "cdx/Platform.h"

namespace {

class OnScreenNote : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        cdx::Config() = {};
        cdx::Config().mode = cdx::DisplayMode::Window;
        if (!cdx::OpenWindow(cdx::DisplayMode::Window, 800, 600).empty() || !cdx::WindowOpen()) {
            GTEST_SKIP() << "no window on SDL's dummy video driver";
        }
    }
    void TearDown() override
    {
        cdx::ShutdownDisplay();
        cdx::Config() = {};
        ::unsetenv("SDL_VIDEODRIVER");
    }
};

TEST_F(OnScreenNote, DrawsOnACopyOnlyWhileItShows)
{
    CDXSurface picture(800, 600);
    picture.FillSurface(0x123456);
    std::vector<std::string> drawn;
    const CDXSurface* drawnOn = nullptr;
    cdx::Config().drawNote = [&](CDXSurface& target, std::string_view note) {
        drawn.emplace_back(note);
        drawnOn = &target;
        target.FillBox(0, 580, 800, 600, 0xFFFFFF);
    };

    cdx::PresentPicture(picture);
    EXPECT_TRUE(drawn.empty()) << "no note, nothing drawn";

    cdx::ShowNote("Screenshot saved to ./korvald-1.png");
    cdx::PresentPicture(picture);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0], "Screenshot saved to ./korvald-1.png");
    const CDXSurface* shown = cdx::ShownPicture();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(drawnOn, shown);
    EXPECT_NE(drawnOn, &picture);
    EXPECT_TRUE(std::ranges::equal(shown->Pixels(), picture.Pixels()))
        << "what F12 saves is the game's own picture";
    EXPECT_EQ(picture.Row(590)[10], 0x123456u);
}

}  // namespace
