// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Star projection: integer arithmetic, the column-649 test, clipping by the surface.
#include <gtest/gtest.h>

#include "game/FormFixture.h"

using Starfield = FormFixture;

namespace {

// Every star but the first far outside the picture, so only the first can show.
void IsolateFirstStar(TForm1& f, TStar first)
{
    for (TStar& star : f.Play.Stars) star = {-300, 0, 50, 200};
    f.Play.Stars[0] = first;
    f.Play.StarSpeed = 1;
    f.BackSurface->FillSurface(0);
}

int LitPixels(const CDXSurface& surface)
{
    int lit = 0;
    for (const uint32_t p : surface.Pixels()) lit += p != 0;
    return lit;
}

}  // namespace

TEST_F(Starfield, ProjectionAndTheRightEdgeOfThePlayArea)
{
    const struct {
        int32_t z;
        bool plotted;
        int x;
    } cases[] = {{236, false, 650}, {237, false, 649}, {238, true, 647}};
    for (const auto& c : cases) {
        IsolateFirstStar(Form(), {300, 0, c.z, 255});
        Form().DrawStarfield();
        EXPECT_EQ(LitPixels(*Form().BackSurface), c.plotted ? 1 : 0) << "Z " << c.z;
        if (c.plotted) {
            EXPECT_EQ(Form().BackSurface->Row(300)[c.x], 0xFFFFFFu) << "Z " << c.z;
        }
        EXPECT_EQ(Form().Play.Stars[0].Z, c.z - 1);
    }
}

TEST_F(Starfield, AStarOnTheAxisStaysOnTheCentre)
{
    IsolateFirstStar(Form(), {0, 0, 549, 201});
    Form().Play.StarSpeed = 4;
    for (int frame = 0; frame < 138; ++frame) {
        for (size_t i = 1; i < Form().Play.Stars.size(); ++i)
            Form().Play.Stars[i] = {-300, 0, 50, 200};
        Form().BackSurface->FillSurface(0);
        Form().DrawStarfield();
        ASSERT_EQ(Form().BackSurface->Row(300)[325], 201u * 0x010101u) << frame;
        ASSERT_EQ(LitPixels(*Form().BackSurface), 1);
    }
    // Z went 549, 545, ..., 5, 1: the last plot replaces it far away.
    EXPECT_GE(Form().Play.Stars[0].Z, 500);
}

TEST_F(Starfield, StarsOutsideThePictureAreDropped)
{
    IsolateFirstStar(Form(), {-300, 0, 50, 255});  // x = -1211
    Form().DrawStarfield();
    EXPECT_EQ(LitPixels(*Form().BackSurface), 0);
    EXPECT_EQ(Form().BackSurface->LockCount(), 0);
}
