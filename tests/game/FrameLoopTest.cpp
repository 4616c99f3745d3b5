// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The frame loop's own counters: score roll-up, high score, repair trigger, and the
// score text of the HUD.
#include <gtest/gtest.h>

#include "game/FormFixture.h"

using FrameLoop = FormFixture;

TEST(FormatScore, PadsToFiveDigitsAndKeepsLargeScoresWhole)
{
    // Zeros pad to a width of five characters, not five digits: the minus sign takes one place, so
    // -5 gives "-0005". 100000 is already wider and must keep its last digit.
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "00000"},     {7, "00007"},       {100, "00100"},       {12345, "12345"},
        {99999, "99999"}, {100000, "100000"}, {1234500, "1234500"}, {-5, "-0005"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatScore(c.value), c.text) << c.value;
}

TEST_F(FrameLoop, RollUpAddsTenAFrameAndNeverPassesTheScore)
{
    TForm1& f = Form();
    f.Play.Score = 100;
    f.Play.DisplayedScore = 0;
    // A threshold far above 100 keeps the repair step out of this test.
    f.Play.NextRepairScore = 5000;
    // The shown score reaches 100 in frame 10; frames 11 and 12 check that it stays there.
    for (int frame = 1; frame <= 12; ++frame) {
        f.AfterStateRoutine();
        EXPECT_EQ(f.Play.DisplayedScore, std::min(10 * frame, 100)) << frame;
        // Holds from frame 1 only if the form starts with a high score of 10 or less, since a
        // higher one would stay.
        EXPECT_EQ(f.Play.HighScore, f.Play.DisplayedScore);
    }
}

TEST_F(FrameLoop, HighScoreFollowsTheShownScoreNotTheScore)
{
    TForm1& f = Form();
    f.Play.HighScore = 50;
    f.Play.Score = 1000;
    f.Play.DisplayedScore = 30;
    f.Play.NextRepairScore = 5000;
    f.AfterStateRoutine();
    // The shown score is now 40, still under 50, although Score is already 1000.
    EXPECT_EQ(f.Play.HighScore, 50);
    f.AfterStateRoutine();
    f.AfterStateRoutine();
    EXPECT_EQ(f.Play.DisplayedScore, 60);
    EXPECT_EQ(f.Play.HighScore, 60);
}

TEST_F(FrameLoop, RepairComesWhenTheShownScorePassesTheThreshold)
{
    TForm1& f = Form();
    // Leaves room for two full steps of ten, 4990 to 5000 to 5010, so both sides of the strict
    // comparison are tested.
    f.Play.Score = 5100;
    f.Play.DisplayedScore = 4990;
    f.Play.NextRepairScore = 5000;
    f.Play.DamageLevel = 3;
    f.Play.RepairBannerOn = false;
    f.Play.RepairBannerTimer = 0;

    f.AfterStateRoutine();  // 5000: not past it yet
    EXPECT_EQ(f.Play.DisplayedScore, 5000);
    EXPECT_EQ(f.Play.NextRepairScore, 5000);
    EXPECT_EQ(f.Play.DamageLevel, 3);

    f.AfterStateRoutine();  // 5010
    EXPECT_EQ(f.Play.NextRepairScore, 10000);
    EXPECT_EQ(f.Play.DamageLevel, 2);
    EXPECT_TRUE(f.Play.RepairBannerOn);
    EXPECT_EQ(f.Play.RepairBannerTimer, 40);
}

TEST_F(FrameLoop, RepairAtFullHealthMovesTheThresholdButRaisesNoBanner)
{
    TForm1& f = Form();
    // One step takes the shown score to 5010, just past the threshold.
    f.Play.Score = 5010;
    f.Play.DisplayedScore = 5000;
    f.Play.NextRepairScore = 5000;
    // Level 1 is the undamaged end of the scale, so the repair must not lower it to 0.
    f.Play.DamageLevel = 1;
    f.Play.RepairBannerOn = false;
    // Starting from 7, neither 0 nor 40, shows that the timer is set again even when no banner is
    // raised.
    f.Play.RepairBannerTimer = 7;
    f.AfterStateRoutine();
    EXPECT_EQ(f.Play.NextRepairScore, 10000);
    EXPECT_EQ(f.Play.RepairBannerTimer, 40);
    EXPECT_FALSE(f.Play.RepairBannerOn);
    EXPECT_EQ(f.Play.DamageLevel, 1);
}
