// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <vector>

#include "cdx/CDXSprite.h"
#include "game/step/Common.h"
#include "objects/Fixtures.h"

namespace {

using objects_test::FrameAt;

// The explosion sheet's layout: 64-pixel frames 0..14.
class ExploTest : public testing::Test {
protected:
    static void SetUpTestSuite() { sheet_ = objects_test::LoadRecordingSheet(64, 5, 3).release(); }
    static void TearDownTestSuite()
    {
        delete sheet_;
        sheet_ = nullptr;
    }

    // Updates once and says which frame shows at the explosion's centre, -1 for none.
    int Step(TExplo& explo)
    {
        // Without clearing, the previous frame would still show while the explosion waits or after
        // it ends, and -1 would never be returned.
        surface.FillSurface(objects_test::kBackground);
        objects_test::OneSheetDraw draw(&surface, sheet_);
        explo.Update(draw);
        // The centre is 32 pixels into a 64-pixel frame. The corner would not do for frame 0,
        // whose top-left pixel holds the key colour.
        return FrameAt(surface, explo.X + 32, explo.Y + 32).value_or(-1);
    }

    static CDXSprite* sheet_;
    CDXSurface surface{800, 600};
};

CDXSprite* ExploTest::sheet_ = nullptr;

TEST_F(ExploTest, PlaysFrameZeroTwiceThenEachFrameThreeTimesThenEnds)
{
    TExplo explo(200, 150, 0);
    std::vector<int> shown;
    for (int update = 1; update <= 44; ++update) {
        shown.push_back(Step(explo));
        ASSERT_FALSE(explo.Done) << "update " << update;
    }
    // Two updates of frame 0 and 14 x 3 of the others make the 44 drawn ones; the 45th draws
    // nothing and sets Done.
    std::vector<int> expected = {0, 0};
    for (int frame = 1; frame <= 14; ++frame) expected.insert(expected.end(), 3, frame);
    EXPECT_EQ(shown, expected);

    EXPECT_EQ(Step(explo), -1);
    EXPECT_TRUE(explo.Done);
}

struct DelayCase {
    int32_t delay;
    int firstDrawnUpdate;
    int doneOnUpdate;
};

// The first drawn update is the larger of 1 and the delay, and Done follows 44 updates later: a
// delay of 28 draws first on update 28 and ends on 72.
TEST_F(ExploTest, ADelayOfZeroOrOneStartsAtOnceALongerOneOnThatUpdate)
{
    const std::vector<DelayCase> cases = {
        {0, 1, 45}, {1, 1, 45}, {2, 2, 46}, {3, 3, 47}, {28, 28, 72},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "delay " << c.delay);
        TExplo explo(10, 20, c.delay);
        int firstDrawn = 0;
        int update = 0;
        // The limit of 200 lets an explosion that never ends fail the test instead of hanging it.
        while (!explo.Done && update < 200) {
            ++update;
            const int frame = Step(explo);
            // Zero means not drawn yet, as updates count from 1. The wait must not use up any
            // animation, so the first frame seen has to be 0.
            if (firstDrawn == 0 && frame >= 0) {
                firstDrawn = update;
                EXPECT_EQ(frame, 0);
            }
        }
        EXPECT_EQ(firstDrawn, c.firstDrawnUpdate);
        EXPECT_EQ(update, c.doneOnUpdate);
    }
}

}  // namespace
