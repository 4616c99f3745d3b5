// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <vector>

#include "cdx/CDXSprite.h"
#include "game/step/Common.h"
#include "objects/Fixtures.h"

namespace {

using objects_test::FrameAt;

// The gun sheet's layout: 34-pixel frames, shots at 8..15, puffs at 16..21.
class ShotTest : public testing::Test {
protected:
    // One sheet serves the whole suite; release() hands ownership to the raw pointer, so
    // TearDownTestSuite has to delete it.
    static void SetUpTestSuite() { sheet_ = objects_test::LoadRecordingSheet(34, 8, 3).release(); }
    static void TearDownTestSuite()
    {
        delete sheet_;
        sheet_ = nullptr;
    }

    // Runs one update of a shot or a lone puff on a wiped surface, so FrameAt afterwards sees only
    // what that update drew.
    template <class T>
    void Step(T& object)
    {
        surface.FillSurface(objects_test::kBackground);
        objects_test::OneSheetDraw draw(&surface, sheet_);
        object.Update(draw);
    }

    static CDXSprite* sheet_;
    CDXSurface surface{800, 600};
};

CDXSprite* ShotTest::sheet_ = nullptr;

struct FirstMoves {
    int direction;
    std::vector<int32_t> x;
    std::vector<int32_t> y;
};

TEST_F(ShotTest, FirstSixMovesTruncateTowardZero)
{
    // Positions after each update. The coordinate is cut to a whole number each time, so a speed
    // of one and a fraction takes 277 to 275 going left but 339 to 340 going right. Diagonals move
    // the full amount on both axes: direction 1 has the x of direction 0 and the y of direction 2.
    const std::vector<FirstMoves> cases = {
        {0, {277, 275, 273, 271, 268, 265}, {283, 283, 283, 283, 283, 283}},
        {4, {339, 340, 341, 342, 344, 346}, {283, 283, 283, 283, 283, 283}},
        {2, {308, 308, 308, 308, 308, 308}, {252, 250, 248, 246, 243, 240}},
        {6, {308, 308, 308, 308, 308, 308}, {314, 315, 316, 317, 319, 321}},
        {1, {277, 275, 273, 271, 268, 265}, {252, 250, 248, 246, 243, 240}},
        {5, {339, 340, 341, 342, 344, 346}, {314, 315, 316, 317, 319, 321}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        TShot shot(c.direction);
        std::vector<int32_t> xs, ys;
        for (int i = 0; i < 6; ++i) {
            Step(shot);
            xs.push_back(shot.X);
            ys.push_back(shot.Y);
        }
        EXPECT_EQ(xs, c.x);
        EXPECT_EQ(ys, c.y);
    }
}

TEST_F(ShotTest, AtFullSpeedALeftwardShotMovesElevenWhilePositiveAndTenBelowZero)
{
    TShot shot(0);
    std::vector<int32_t> xs;
    while (!shot.Spent) {
        Step(shot);
        xs.push_back(shot.X);
    }
    ASSERT_GE(xs.size(), 8u);
    // The speed is a hair over 10, so 37 goes to just under 27, cut to 26, while 4 goes to just
    // below -6, cut to -6: the same cut that adds a pixel above zero takes the excess off below
    // it.
    EXPECT_EQ(std::vector<int32_t>(xs.end() - 8, xs.end()),
              (std::vector<int32_t>{37, 26, 15, 4, -6, -16, -26, -36}));
}

TEST_F(ShotTest, SpeedRisesForThirtyUpdatesThenStaysJustAboveTen)
{
    TShot shot(4);
    float previous = shot.Speed;
    for (int update = 1; update <= 30; ++update) {
        Step(shot);
        EXPECT_GT(shot.Speed, previous) << "update " << update;
        previous = shot.Speed;
    }
    // Compared exactly, because the tiny excess decides pixels: at a speed of exactly 10, 37 would
    // go to 27 and not 26.
    EXPECT_EQ(shot.Speed, 10.000003f);
    EXPECT_GT(shot.Speed, 10.0f);
    // Runs on past the moment the shot is spent, until its puffs are gone, and the speed holds
    // throughout.
    while (!shot.Done) {
        Step(shot);
        EXPECT_EQ(shot.Speed, 10.000003f);
    }
}

struct Leaving {
    int direction;
    int spentOnUpdate;
    int32_t x;
    int32_t y;
};

// A shot stops just outside the play area, leaves no puff on that update and is no longer
// drawn; its puffs play out where they are, and it is Done only once the last has gone.
TEST_F(ShotTest, LeavingThePlayAreaSpendsTheShotAndItEndsWithItsTrail)
{
    const std::vector<Leaving> cases = {
        {0, 43, -36, 283},
        {4, 47, 654, 283},
        {2, 41, 308, -39},
        {6, 45, 308, 609},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "direction " << c.direction);
        TShot shot(c.direction);
        for (int update = 1; update < c.spentOnUpdate; ++update) {
            Step(shot);
            ASSERT_FALSE(shot.Spent) << "update " << update;
        }
        // New puffs go to the back of Trail. The place is copied out because the puff itself will
        // be gone before the loop below ends.
        const TSmokeTrail* newestPuff = shot.Trail.back().get();
        const int32_t puffX = newestPuff->X;
        const int32_t puffY = newestPuff->Y;
        const size_t puffs = shot.Trail.size();

        Step(shot);
        ASSERT_TRUE(shot.Spent);
        EXPECT_EQ(shot.X, c.x);
        EXPECT_EQ(shot.Y, c.y);
        // An old puff may run out on this same update, so the trail can shrink but must not grow.
        EXPECT_LE(shot.Trail.size(), puffs);
        EXPECT_EQ(shot.Trail.back().get(), newestPuff);
        EXPECT_NE(FrameAt(surface, shot.X + 17, shot.Y + 17), 8 + c.direction);

        // The newest puff was left on the update before; it fades over the next 23.
        int updatesAfterStop = 0;
        while (!shot.Done) {
            Step(shot);
            ++updatesAfterStop;
            EXPECT_EQ(shot.X, c.x);
            EXPECT_EQ(shot.Y, c.y);
            EXPECT_EQ(shot.Done, shot.Trail.empty());
            if (!shot.Trail.empty()) {
                EXPECT_EQ(shot.Trail.back()->X, puffX);
                EXPECT_EQ(shot.Trail.back()->Y, puffY);
            }
            ASSERT_LT(updatesAfterStop, 100);
        }
        // A puff is over on its 24th update. The newest had its first on the update that spent the
        // shot, so the end comes 23 later.
        EXPECT_EQ(updatesAfterStop, 23);
        EXPECT_TRUE(shot.Trail.empty());
    }
}

TEST_F(ShotTest, AShotHitBeforeItsFirstUpdateIsDoneAtOnceWithoutMoving)
{
    TShot shot(3);
    shot.Spent = true;
    Step(shot);
    // With no puffs to wait for, a spent shot is done on its first update; had it moved, it would
    // be at 339, 252.
    EXPECT_TRUE(shot.Done);
    EXPECT_TRUE(shot.Trail.empty());
    EXPECT_EQ(shot.X, 338);
    EXPECT_EQ(shot.Y, 253);
    EXPECT_EQ(FrameAt(surface, 338 + 17, 253 + 17), std::nullopt);
}

// After five updates heading left the shot is at 268 and its puffs at 277, 275, 273, 271,
// 268: the shot covers its newest puff, and the oldest puff (already frame 17) lies over
// the younger ones.
TEST_F(ShotTest, TheShotLiesOnItsTrailAndOlderPuffsCoverNewerOnes)
{
    TShot shot(0);
    for (int i = 0; i < 5; ++i) Step(shot);
    ASSERT_EQ(shot.X, 268);
    ASSERT_EQ(shot.Trail.size(), 5u);
    const int row = 283 + 17;
    // The shot is 34 wide and covers 268 to 301, hiding the newest puff at the same place. The
    // oldest, at 277, reaches 310; up to 308 younger puffs lie beneath it, still on frame 16.
    for (int x = 268; x <= 301; ++x) EXPECT_EQ(FrameAt(surface, x, row), 8) << "x " << x;
    for (int x = 302; x <= 310; ++x) EXPECT_EQ(FrameAt(surface, x, row), 17) << "x " << x;
    EXPECT_EQ(FrameAt(surface, 311, row), std::nullopt);
}

TEST_F(ShotTest, APuffShowsFrame16ForThreeUpdatesThenEachStageForFour)
{
    TSmokeTrail puff(100, 200);
    std::vector<int> shown;
    for (int update = 1; update <= 23; ++update) {
        Step(puff);
        ASSERT_FALSE(puff.Done) << "update " << update;
        shown.push_back(FrameAt(surface, 117, 217).value_or(-1));
    }
    std::vector<int> expected = {16, 16, 16};
    for (int frame = 17; frame <= 21; ++frame) expected.insert(expected.end(), 4, frame);
    EXPECT_EQ(shown, expected);

    Step(puff);
    EXPECT_TRUE(puff.Done);
    EXPECT_EQ(FrameAt(surface, 117, 217), std::nullopt);
}

// Records the order in which items are destroyed.
struct Tracked {
    Tracked(std::vector<int>& log, int id) : log(log), id(id) {}
    ~Tracked() { log.push_back(id); }
    std::vector<int>& log;
    int id;
};

TEST(FreeListItems, DestroysFirstToLastAndLeavesTheListEmpty)
{
    std::vector<int> log;
    std::vector<std::unique_ptr<Tracked>> list;
    for (int id = 1; id <= 4; ++id) list.push_back(std::make_unique<Tracked>(log, id));
    // The standard fixes no order in which a vector destroys its elements, so the order checked
    // here is FreeListItems' own doing. The log is declared before the list and so outlives it.
    FreeListItems(list);
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 4}));
    FreeListItems(list);
    EXPECT_TRUE(list.empty());
}

// Shots still carrying puffs, as a new game finds them: freeing the list frees the puffs
// too (the sanitizer build reports any leak).
TEST_F(ShotTest, FreeingShotsFreesTheirTrails)
{
    std::vector<std::unique_ptr<TShot>> shots;
    for (int direction = 0; direction < 8; ++direction) {
        shots.push_back(std::make_unique<TShot>(direction));
        // Ten updates are too few for a puff to run out, so each shot still has its trail when the
        // list is freed.
        for (int i = 0; i < 10; ++i) Step(*shots.back());
        ASSERT_FALSE(shots.back()->Trail.empty());
    }
    FreeListItems(shots);
    EXPECT_TRUE(shots.empty());
}

}  // namespace
