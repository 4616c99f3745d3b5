// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Where a shot hits an enemy and where an enemy crashes into the satellite: a box holds
// its left and top edges but not its right and bottom ones, and fractions of a position
// are cut off before the test.
#include <gtest/gtest.h>

#include "game/step/GameRules.h"

namespace {

TEST(Collision, AShotHitsWithTheCentreOfItsFrameInsideTheEnemysBox)
{
    // The enemy at (100, 100) is hit inside x 102..131, y 102..131; the shot's centre is
    // 16 pixels right of and below its corner.
    const struct {
        const char* what;
        int shotX, shotY;
        float enemyX, enemyY;
        bool hits;
    } cases[] = {
        {"on the left and top edges", 86, 86, 100, 100, true},
        {"on the last pixel inside", 115, 115, 100, 100, true},
        {"just left of the box", 85, 94, 100, 100, false},
        {"on the right edge", 116, 94, 100, 100, false},
        {"on the bottom edge", 94, 116, 100, 100, false},
        {"on the right edge of a box at a fraction", 116, 94, 100.9f, 100.9f, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShotHitsEnemy(c.shotX, c.shotY, c.enemyX, c.enemyY), c.hits) << c.what;
    }
}

TEST(Collision, AnEnemyCrashesWhenAnInnerPointReachesTheSatellite)
{
    // The satellite covers x 285..364, y 260..339; an enemy's inner points are 10 and 24
    // pixels into its frame.
    const struct {
        const char* what;
        float x, y;
        bool crashes;
    } cases[] = {
        {"upper-left point on the last column inside", 354, 290, true},
        {"upper-left point on the right edge", 355, 290, false},
        {"upper-left point on the last row inside", 300, 329, true},
        {"upper-left point on the bottom edge", 300, 330, false},
        {"lower-right point on the top-left corner", 261, 236, true},
        {"lower-right point a fraction short of it", 260.9f, 236, false},
    };
    for (const auto& c : cases) EXPECT_EQ(EnemyCrashes(c.x, c.y), c.crashes) << c.what;
}

}  // namespace
