// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The play frame through whole headless games: firing and heat, the gun's stepping
// sense, shots in flight, ESCAPE in play, kills and the spawner.
#include <gtest/gtest.h>

#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

// Tap(2) starts a game: the title sees the release in frame 3, NewGame runs in frame 4.
constexpr long kFirstPlayFrame = 5;

// Matches whole strings, so a call counts only when its name and its argument both agree. A sound
// made twice in one frame gives 2.
int Count(const std::vector<std::string>& sounds, const std::string& call)
{
    int n = 0;
    for (const std::string& s : sounds) n += s == call;
    return n;
}

}  // namespace

// Tap(n) presses in frame n and releases in n + 1, so these presses and releases alternate frame
// by frame. Each release that fires adds 10 heat and each press frame between takes 1 away, which
// leaves 9k + 1 after k shots: 10, 19, 28 and so on up to 118 after the thirteenth, in frame 31.
TEST(Play, TappingAsFastAsThePollAllowsFiresThirteenShots)
{
    std::string script = Tap(2);
    for (int k = 0; k < 14; ++k) script += Tap(6 + 2 * k);  // releases in 7, 9, ..., 33
    GameDir dir;
    const GameResult run = RunGame(dir, script, {"--seed", "11", "--frames", "40"});
    // The counts below mean nothing if the title is still showing, so stop here unless play has
    // begun.
    ASSERT_EQ(run.Frame(kFirstPlayFrame)["GameState"].Int(), 10);
    int fired = 0;
    for (int k = 0; k < 13; ++k)
        fired += Count(run.Sounds(7 + 2 * k), "FSOUND_PlaySound(MissileSample)");
    EXPECT_EQ(fired, 13);
    EXPECT_EQ(run.Frame(31)["Heat"].Int(), 118);
    // The fourteenth release is too hot to fire and cools the gun instead.
    EXPECT_EQ(Count(run.Sounds(33), "FSOUND_PlaySound(MissileSample)"), 0);
    // Frame 32 is a press and cools the gun to 117. A shot in frame 33 would give 127, past 120,
    // so that release cools to 116 instead.
    EXPECT_EQ(run.Frame(33)["Heat"].Int(), run.Frame(32)["Heat"].Int() - 1);
    // Each shot stepped the gun clockwise from 0.
    EXPECT_EQ(run.Frame(31)["GunDirection"].Int(), 13 % 8);
}

TEST(Play, AReleaseFiresOnlyWhenTheShotKeepsTheHeatWithinTheLimit)
{
    // Thirteen shots leave the gun at 118 in frame 31; it then cools one a frame, to 111
    // in frame 38 and 110 in frame 39. A shot adds 10 and the limit is 120.
    const struct {
        // Shown through SCOPED_TRACE when a case fails.
        const char* what;
        // The frame of the deciding release; its press goes in the frame before.
        long release;
        bool fires;
        // Heat after the release frame; the heat before it is worked out from this.
        long long heatAfter;
    } cases[] = {
        {"at 111 a shot would pass the limit: the gun cools", 39, false, 110},
        {"at exactly 110 a shot takes the heat to the limit", 40, true, 120},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string script = Tap(2);
        for (int k = 0; k < 13; ++k) script += Tap(6 + 2 * k);
        // The press cools like an idle frame, so the extra tap does not disturb the countdown from
        // 118.
        script += Tap(c.release - 1);
        GameDir dir;
        const GameResult run = RunGame(dir, script, {"--seed", "11", "--frames", "42"});
        ASSERT_EQ(run.Frame(c.release)["GameState"].Int(), 10);
        // Undoes the release to get the heat it met: 120 - 10 = 110 for the shot that fires, 110 +
        // 1 = 111 for the one that is held back.
        EXPECT_EQ(run.Frame(c.release - 1)["Heat"].Int(), c.heatAfter + (c.fires ? -10 : 1));
        EXPECT_EQ(Count(run.Sounds(c.release), "FSOUND_PlaySound(MissileSample)"), c.fires ? 1 : 0);
        EXPECT_EQ(run.Frame(c.release)["Heat"].Int(), c.heatAfter);
    }
}

// The first shot leaves with the gun at direction 0, which sends it left along Y 283. The expected
// X values drop by 2, 2, 2, 3 and 3, so a change to the starting speed, the acceleration or the
// rounding shows up here.
TEST(Play, AShotFlyingLeftAcceleratesAndStopsOffScreen)
{
    GameDir dir;
    const GameResult run = RunGame(dir, Tap(2) + Tap(6), {"--seed", "11", "--frames", "80"});
    const long fired = 7;
    const int expectedX[] = {277, 275, 273, 271, 268, 265};
    for (int k = 0; k < 6; ++k) {
        // The shot is already moved in the frame that fires it, so frame 7 holds update 1 and
        // frame 7 + k holds update k + 1.
        const Json& shots = run.Frame(fired + k)["Shots"];
        ASSERT_EQ(shots.Size(), 1u) << k;
        EXPECT_EQ(shots[0]["X"].Int(), expectedX[k]) << "update " << k + 1;
        EXPECT_EQ(shots[0]["Y"].Int(), 283);
        EXPECT_EQ(shots[0]["Trail"].Int(), k + 1) << "one puff per update";
    }
    EXPECT_FALSE(run.Frame(fired + 41)["Shots"][0]["Spent"].Bool());
    const Json& stopped = run.Frame(fired + 42)["Shots"][0];  // 43rd update
    EXPECT_TRUE(stopped["Spent"].Bool());
    EXPECT_EQ(stopped["X"].Int(), -36);
    // The trace number is narrowed to float first, because EXPECT_FLOAT_EQ allows a few float
    // rounding steps rather than asking for the very same double.
    EXPECT_FLOAT_EQ(static_cast<float>(stopped["Speed"].Number()), 10.000003f);
    // The trail plays out, then the shot is done and removed on the next walk.
    long done = -1;
    // Stopping short of 80 keeps frame done + 1 inside the trace, whose last frame is 80. The size
    // is tested before shots[0] is read.
    for (long n = fired + 42; n < 80 && done < 0; ++n) {
        const Json& shots = run.Frame(n)["Shots"];
        if (shots.Size() == 1 && shots[0]["Done"].Bool()) done = n;
    }
    ASSERT_GT(done, 0);
    EXPECT_EQ(run.Frame(done)["Shots"][0]["Trail"].Int(), 0);
    EXPECT_EQ(run.Frame(done + 1)["Shots"].Size(), 0u);
}

// The press in frame 10 leaves the counter at 0, frames 11 to 25 count it to 15, and the sixteenth
// held poll, in frame 26, flips the sense and starts the count again. The shot on release still
// leaves in direction 0, and one step back from 0 wraps to 7.
TEST(Play, HoldingSpaceReversesTheSteppingSenseOnTheSixteenthHeldPoll)
{
    GameDir dir;
    const GameResult run =
        RunGame(dir, Tap(2) + KeyLine(10, "space", true) + KeyLine(27, "space", false),
                {"--seed", "11", "--frames", "30"});
    EXPECT_EQ(run.Frame(10)["HoldCounter"].Int(), 0) << "the poll that saw it go down";
    EXPECT_EQ(run.Frame(25)["HoldCounter"].Int(), 15);
    EXPECT_EQ(run.Frame(25)["GunCounterClockwise"].Int(), 0);
    EXPECT_EQ(run.Frame(26)["GunCounterClockwise"].Int(), 1);
    EXPECT_EQ(run.Frame(26)["HoldCounter"].Int(), 0);
    // The release fires toward where the gun was drawn, then steps anticlockwise.
    EXPECT_EQ(run.Frame(27)["Shots"].Size(), 1u);
    EXPECT_EQ(run.Frame(27)["Shots"][0]["Direction"].Int(), 0);
    EXPECT_EQ(run.Frame(27)["GunDirection"].Int(), 7);
}

// The shot in frame 7 gives 10, four idle frames bring it to 6 and the press in frame 12 to 5. The
// script has no release after that, so the key stays down to the end and the heat must not move.
TEST(Play, HeldSpaceKeepsTheHeatAndThePressCools)
{
    GameDir dir;
    const GameResult run = RunGame(dir, Tap(2) + Tap(6) + KeyLine(12, "space", true),
                                   {"--seed", "11", "--frames", "20"});
    EXPECT_EQ(run.Frame(7)["Heat"].Int(), 10);
    EXPECT_EQ(run.Frame(11)["Heat"].Int(), 6);
    EXPECT_EQ(run.Frame(12)["Heat"].Int(), 5) << "the press cools";
    EXPECT_EQ(run.Frame(20)["Heat"].Int(), 5) << "a held key does not";
}

// Both keys come up in the same poll, so the order in which play handles them decides the outcome.
// If SPACE were served first, frame 11 would show a missile sound, an entry in Shots and 10 more
// heat.
TEST(Play, EscapeAndSpaceReleasedTogetherLeaveWithoutFiring)
{
    GameDir dir;
    const GameResult run =
        RunGame(dir,
                Tap(2) + KeyLine(10, "space", true) + KeyLine(10, "escape", true) +
                    KeyLine(11, "space", false) + KeyLine(11, "escape", false),
                {"--seed", "11", "--frames", "13"});
    EXPECT_EQ(run.Frame(11)["GameState"].Int(), 0);
    EXPECT_EQ(Count(run.Sounds(11), "FSOUND_PlaySound(MissileSample)"), 0);
    EXPECT_EQ(run.Frame(11)["Shots"].Size(), 0u);
    EXPECT_EQ(run.Frame(11)["Heat"].Int(), run.Frame(10)["Heat"].Int()) << "the frame ends early";
}

TEST(Play, ShootingTheOnlyEnemyBringsTheNextInTheSameFrame)
{
    // Fire every 12 frames while the gun steps round: sooner or later a shot finds the
    // only enemy on the screen.
    std::string script = Tap(2);
    // Twelve frames between shots outlast the 10 heat each one adds, so the limit does not hold
    // fire back. One step a shot takes the gun through its eight directions in 96 frames.
    for (long f = 6; f < 6000; f += 12) script += Tap(f);
    GameDir dir;
    const GameResult run = RunGame(dir, script, {"--seed", "5", "--frames", "6000"});
    // Both tables are indexed by the enemy's direction, 0 to 7. The values are whole numbers, so
    // exact comparison with the trace is sound.
    const float startX[8] = {664, 664, 308, -64, -34, -44, 308, 664};
    const float startY[8] = {283, 634, 634, 634, 283, -64, -64, -104};
    int checked = 0;
    // Starts one frame into play because each step also reads the frame before.
    for (size_t n = kFirstPlayFrame + 1; n < run.frames.size(); ++n) {
        const Json& before = run.Frame(n - 1);
        const Json& now = run.Frame(n);
        if (now["GameState"].Int() != 10 || before["Enemies"].Size() != 1) continue;
        // A rise of exactly 100 with one enemy on the screen picks out the frames in which that
        // enemy was shot.
        if (now["Score"].Int() != before["Score"].Int() + 100) continue;
        ++checked;
        ASSERT_EQ(now["Enemies"].Size(), 1u) << n;
        const Json& fresh = now["Enemies"][0];
        const long long d = fresh["Direction"].Int();
        // The next enemy may not come from the same direction as the last one.
        EXPECT_NE(d, before["LastEnemyDirection"].Int()) << n;
        EXPECT_EQ(now["LastEnemyDirection"].Int(), d);
        EXPECT_EQ(fresh["X"].Number(), startX[d]) << "not yet moved";
        EXPECT_EQ(fresh["Y"].Number(), startY[d]);
        EXPECT_EQ(fresh["Timer"].Int(), 4);
        const long long timer = now["SpawnTimer"].Int(), unit = now["SpawnUnit"].Int();
        // The timer restarts at a whole number of units, from one to five.
        EXPECT_TRUE(timer % unit == 0 && timer / unit >= 1 && timer / unit <= 5) << timer;
        EXPECT_EQ(Count(run.Sounds(n), "FSOUND_PlaySound(BoomSample)"), 1);
    }
    // Without this the test would pass even if no frame had met the conditions above.
    EXPECT_GT(checked, 0) << "no lone enemy was shot down in this game";
}

TEST(Play, SameSeedAndScriptGiveTheSameTrace)
{
    std::string script = Tap(2);
    for (long f = 6; f < 1500; f += 9) script += Tap(f);
    // Separate folders, so a high score saved by one run cannot turn up in the trace of the next.
    GameDir first, second, other;
    const GameResult a = RunGame(first, script, {"--seed", "99", "--frames", "1500"});
    const GameResult b = RunGame(second, script, {"--seed", "99", "--frames", "1500"});
    const GameResult c = RunGame(other, script, {"--seed", "100", "--frames", "1500"});
    // Frame 0 is traced too, hence one more than the 1500 played.
    ASSERT_EQ(a.frames.size(), 1501u);
    EXPECT_TRUE(a.traceText == b.traceText);
    // Another seed must change the trace; otherwise the match above could come from a trace that
    // ignores the seed.
    EXPECT_FALSE(a.traceText == c.traceText);
}

// One run takes its seed from the script and the other from the option, so equal traces show that
// both ways lead to the same game.
TEST(Play, TheScriptsSeedLineSeedsTheGame)
{
    GameDir first, second;
    const GameResult a = RunGame(first, "seed 42\n" + Tap(2), {"--frames", "300"});
    const GameResult b = RunGame(second, Tap(2), {"--seed", "42", "--frames", "300"});
    EXPECT_TRUE(a.traceText == b.traceText);
}
