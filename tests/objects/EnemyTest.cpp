// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <vector>

#include "cdx/CDXSprite.h"
#include "game/step/Common.h"
#include "game/step/Random.h"
#include "objects/Fixtures.h"

namespace {

using objects_test::FrameAt;

// The enemy sheet's layout: 34-pixel frames, the three looks at 5..16.
class EnemyTest : public testing::Test {
protected:
    // Six columns by three rows give frames 0..17, enough for the looks at 5..16. The suite shares
    // one sheet: release() hands it to the raw pointer, so TearDownTestSuite must delete it.
    static void SetUpTestSuite() { sheet_ = objects_test::LoadRecordingSheet(34, 6, 3).release(); }
    static void TearDownTestSuite()
    {
        delete sheet_;
        sheet_ = nullptr;
    }

    // Clearing first means that a frame found afterwards was drawn by this update, not left over
    // from the one before.
    void Step(TEnemy& enemy)
    {
        surface.FillSurface(objects_test::kBackground);
        objects_test::OneSheetDraw draw(&surface, sheet_);
        enemy.Update(draw);
    }

    // An enemy parked on screen: speed 0 keeps it where it is put.
    static TEnemy Parked(float x, float y)
    {
        TEnemy enemy(0.0f, 0);
        enemy.X = x;
        enemy.Y = y;
        return enemy;
    }

    static CDXSprite* sheet_;
    CDXSurface surface{800, 600};
};

CDXSprite* EnemyTest::sheet_ = nullptr;

TEST_F(EnemyTest, TheLookComesFromOneRandomDraw)
{
    // Reseeding replays the same sequence. If the constructor drew twice, or not at all, the
    // Random() after it would no longer equal the second number of that sequence.
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        Randomize(seed);
        const int32_t kind = Random() % 3;
        const int32_t next = Random();
        Randomize(seed);
        TEnemy enemy(1.0f, 2);
        EXPECT_EQ(enemy.Kind, kind);
        EXPECT_EQ(Random(), next) << "the constructor draws exactly once";
    }
}

TEST_F(EnemyTest, ALeftwardEnemyCrossesOnePixelPerUpdateAtSpeedOne)
{
    TEnemy enemy(1.0f, 0);
    Step(enemy);
    EXPECT_EQ(enemy.X, 663.0f);
    // Updates 2 to 299 take 298 more pixels off: 663 - 298 = 365.
    for (int update = 2; update <= 299; ++update) Step(enemy);
    EXPECT_EQ(enemy.X, 365.0f);
    EXPECT_EQ(enemy.Y, 283.0f);
    EXPECT_FALSE(enemy.Done);
}

// Fractions are kept in the position and truncated toward zero only for drawing.
TEST_F(EnemyTest, DiagonalMovesKeepFractionsAndDrawTruncatedTowardZero)
{
    TEnemy enemy(2.5f, 3);
    Step(enemy);
    EXPECT_EQ(enemy.X, -61.5f);
    EXPECT_EQ(enemy.Y, 631.5f);
    // Row 631 is below the 600-pixel surface, so the sheet's recorded position is read instead of
    // pixels. Rounding down would give -62 for -61.5; truncation gives -61.
    EXPECT_EQ(sheet_->PosX, -61);
    EXPECT_EQ(sheet_->PosY, 631);

    TEnemy downLeft(0.75f, 7);
    downLeft.X = 300.0f;
    downLeft.Y = 200.0f;
    Step(downLeft);
    EXPECT_EQ(downLeft.X, 299.25f);
    EXPECT_EQ(downLeft.Y, 200.75f);
    // 17 is half a 34-pixel frame. The look is random here, so the expected frame is looked up
    // from Kind, four frames to a look.
    EXPECT_EQ(FrameAt(surface, 299 + 17, 200 + 17), EnemyFrames[downLeft.Kind * 4]);
}

TEST_F(EnemyTest, AnimationShowsTheFirstFrameThreeUpdatesThenEachFour)
{
    TEnemy enemy = Parked(100.0f, 100.0f);
    enemy.Kind = 1;
    std::vector<int> shown;
    for (int update = 0; update < 16; ++update) {
        Step(enemy);
        shown.push_back(FrameAt(surface, 117, 117).value_or(-1));
    }
    // Look 1 starts at 5 + 4 = 9. Its four frames last 3 + 4 + 4 + 4 = 15 updates, so the
    // sixteenth is needed to see the wrap back to 9.
    EXPECT_EQ(shown,
              (std::vector<int>{9, 9, 9, 10, 10, 10, 10, 11, 11, 11, 11, 12, 12, 12, 12, 9}));
}

// The top-right entry point lies above the box: a slow enemy from there leaves it on its
// first update.
TEST_F(EnemyTest, ADownLeftEnemyBelowSpeedFourEndsOnItsFirstUpdate)
{
    // Four pixels down reach exactly -100, so the entry is at Y -104; 3.99 gets only to about
    // -100.01, still above the box.
    TEnemy slow(3.99f, 7);
    Step(slow);
    EXPECT_TRUE(slow.Done);

    TEnemy fast(4.0f, 7);
    Step(fast);
    EXPECT_EQ(fast.Y, -100.0f);
    EXPECT_FALSE(fast.Done);
}

struct BoxCase {
    float x;
    float y;
    bool done;
};

TEST_F(EnemyTest, TheBoxEdgesThemselvesAreInside)
{
    // Both axes run from -100 to 700 inclusive; half a pixel beyond either end is out. Speed 0
    // makes the update judge the very position given.
    const std::vector<BoxCase> cases = {
        {-100.0f, 300.0f, false}, {700.0f, 300.0f, false}, {300.0f, -100.0f, false},
        {300.0f, 700.0f, false},  {-100.5f, 300.0f, true}, {700.5f, 300.0f, true},
        {300.0f, -100.5f, true},  {300.0f, 700.5f, true},
    };
    for (const auto& c : cases) {
        TEnemy enemy = Parked(c.x, c.y);
        Step(enemy);
        EXPECT_EQ(enemy.Done, c.done) << "at (" << c.x << ", " << c.y << ")";
    }
}

TEST_F(EnemyTest, AnEnemyIsDrawnInTheUpdateThatTakesItOutOfTheBox)
{
    TEnemy enemy(1.0f, 4);
    // One step right of the last column inside gives 701, which is out of the box but still on the
    // 800-pixel surface, so the drawing can be seen.
    enemy.X = 700.0f;
    enemy.Y = 100.0f;
    Step(enemy);
    EXPECT_TRUE(enemy.Done);
    EXPECT_EQ(FrameAt(surface, 701 + 17, 117), EnemyFrames[enemy.Kind * 4]);
}

TEST_F(EnemyTest, ADoneEnemyIsNeitherMovedNorDrawn)
{
    TEnemy enemy(2.0f, 4);
    enemy.X = 100.0f;
    enemy.Y = 100.0f;
    enemy.Done = true;
    Step(enemy);
    EXPECT_EQ(enemy.X, 100.0f);
    // The timer must stand still as well, so that a finished enemy's animation does not advance.
    EXPECT_EQ(enemy.Timer, 4);
    EXPECT_EQ(FrameAt(surface, 117, 117), std::nullopt);
}

}  // namespace
