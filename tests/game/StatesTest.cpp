// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The state machine driven through whole headless games: entry states, music cues,
// the title and the game-over screen.
#include <gtest/gtest.h>

#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

// Runs headless games from scripted key presses and checks the trace they leave, frame by frame.
// An entry holds the values at the end of its frame, so a passing state such as 5 shows for one
// frame and the state it leads to, 10, in the next. Several tests share one long lost game, built
// on first use, and count their frames from the one in which the satellite was destroyed. The
// others run short games of their own, with key frames chosen so that each change of state falls
// on a known frame.
const std::vector<std::string> kTitleCues = {
    "FMUSIC_StopSong(GameSong)", "FMUSIC_SetMasterVolume(IntroSong,127)",
    "FMUSIC_SetLooping(IntroSong,1)", "FMUSIC_PlaySong(IntroSong)"};
const std::vector<std::string> kGameCues = {
    "FMUSIC_StopSong(IntroSong)", "FMUSIC_SetMasterVolume(GameSong,127)",
    "FMUSIC_SetLooping(GameSong,1)", "FMUSIC_PlaySong(GameSong)"};

// A game started in frame 3 and left alone: enemies crash until the satellite is gone.
struct LostGame {
    GameDir dir;
    GameResult run;
    long destroyed = -1;  // frame in which the fifth crash happened

    LostGame()
    {
        run = RunGame(dir, Tap(2), {"--seed", "7", "--frames", "1300"});
        destroyed = run.FirstFrame("SatelliteDestroyed", 1);
    }
};

// The local static is built on the first call and kept until the process ends, so the tests that
// need the long game pay for it once. It is handed out as const because they all read the same
// result.
const LostGame& SharedLostGame()
{
    static LostGame game;
    return game;
}

}  // namespace

TEST(States, FirstFrameStartsTheTitleAndTheSecondDrawsIt)
{
    GameDir dir;
    const GameResult run = RunGame(dir, "", {"--seed", "1", "--frames", "3"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Three frames give four entries: entry 0 holds the state before the first frame has run,
    // entries 1 to 3 the frames themselves.
    ASSERT_EQ(run.frames.size(), 4u);
    EXPECT_EQ(run.Frame(0)["GameState"].Int(), 0);
    EXPECT_EQ(run.Frame(1)["GameState"].Int(), 3);
    EXPECT_EQ(run.Frame(1)["StarSpeed"].Int(), 1);
    EXPECT_EQ(run.Sounds(1), kTitleCues);
    EXPECT_TRUE(run.Sounds(2).empty());
    // Frame 1 shows only panel and HUD over the faded screen; frame 2 is the title.
    EXPECT_NE(run.Frame(1)["Hash"].String(), run.Frame(2)["Hash"].String());
    EXPECT_NE(run.Frame(2)["Hash"].String(), run.Frame(3)["Hash"].String()) << "stars move";
}

TEST(States, StartUpSoundCallsComeBeforeTheFirstFrame)
{
    GameDir dir;
    const GameResult run = RunGame(dir, "", {"--seed", "1", "--frames", "1"});
    // The list is compared whole and in order, so an added, dropped or moved start-up call fails
    // the test.
    const std::vector<std::string> expected = {
        "FSOUND_SetBufferSize(100)",
        "FSOUND_Init(44100,16,4)",
        "FMUSIC_LoadSong(art/korvald_intro.s3m)",
        "FMUSIC_LoadSong(art/korvald_game.mod)",
        "FSOUND_Sample_Load(-2,art/korvald_missile.wav,1572864,0,0)",
        "FSOUND_Sample_SetMode(MissileSample,1)",
        "FSOUND_Sample_Load(-2,art/korvald_boom.wav,1572864,0,0)",
        "FSOUND_Sample_SetMode(BoomSample,1)",
        "FSOUND_SetSFXMasterVolume(100)"};
    EXPECT_EQ(run.Sounds(0), expected);
}

TEST(States, ReleasingSpaceOnTheTitleStartsAGame)
{
    GameDir dir;
    // SPACE goes down before the title exists and is held into it: only the release counts.
    const GameResult run =
        RunGame(dir, KeyLine(1, "space", true) + KeyLine(6, "space", false), {"--seed", "3", "--frames", "8"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (int n = 2; n <= 5; ++n) EXPECT_EQ(run.Frame(n)["GameState"].Int(), 3) << n;
    // The title sees the release in frame 6 and only sets state 5. The new game is set up in frame
    // 7, which is why the values below are read there, with FrameCounter still 0.
    EXPECT_EQ(run.Frame(6)["GameState"].Int(), 5);
    const Json& first = run.Frame(7);
    EXPECT_EQ(first["GameState"].Int(), 10);
    EXPECT_EQ(run.Sounds(7), kGameCues);
    EXPECT_EQ(first["Enemies"].Size(), 1u);
    EXPECT_EQ(first["DamageLevel"].Int(), 1);
    EXPECT_EQ(first["StarSpeed"].Int(), 4);
    EXPECT_EQ(first["FrameCounter"].Int(), 0);
    EXPECT_EQ(first["SpawnUnit"].Int(), 100);
    EXPECT_EQ(first["NextRepairScore"].Int(), 5000);
    // The first wait is one to five quarters of SpawnUnit, here 100, so five values are accepted
    // instead of the one this seed happens to give.
    const long long spawn = first["SpawnTimer"].Int();
    EXPECT_TRUE(spawn == 25 || spawn == 50 || spawn == 75 || spawn == 100 || spawn == 125) << spawn;
    EXPECT_EQ(run.Frame(8)["FrameCounter"].Int(), 1);
}

TEST(States, EscapeReleasedInPlayGoesStraightToTheTitle)
{
    GameDir dir;
    // Tap presses in the frame given and releases in the next: ESCAPE goes down in frame 20 and up
    // in frame 21, where state 10 becomes 0 without passing through 15 or 20.
    const GameResult run = RunGame(dir, Tap(2) + Tap(20, "escape"), {"--seed", "3", "--frames", "24"});
    EXPECT_EQ(run.Frame(20)["GameState"].Int(), 10) << "ESCAPE acts when it goes up";
    EXPECT_EQ(run.Frame(21)["GameState"].Int(), 0);
    EXPECT_EQ(run.Frame(22)["GameState"].Int(), 3);
    EXPECT_EQ(run.Sounds(22), kTitleCues);
}

TEST(States, DifficultyRampCountsFromTheNewGame)
{
    const GameResult& run = SharedLostGame().run;
    // FrameCounter is 0 in this frame, so frame start + n has counted n. SpawnUnit drops by 2 at
    // counts 150 and 300, and EnemySpeed rises by 0.25 at 500; the frames just before 150 and 500
    // pin the exact step.
    const long start = run.FirstFrame("GameState", 10);
    ASSERT_GT(start, 0);
    ASSERT_GT(SharedLostGame().destroyed, start + 500) << "the game must last 500 frames";
    EXPECT_EQ(run.Frame(start + 149)["SpawnUnit"].Int(), 100);
    EXPECT_EQ(run.Frame(start + 150)["SpawnUnit"].Int(), 98);
    EXPECT_EQ(run.Frame(start + 300)["SpawnUnit"].Int(), 96);
    EXPECT_EQ(run.Frame(start + 499)["EnemySpeed"].Number(), 1.0);
    EXPECT_EQ(run.Frame(start + 500)["EnemySpeed"].Number(), 1.25);
}

TEST(States, FifthCrashDestroysTheSatelliteInSixteenExplosions)
{
    const GameResult& run = SharedLostGame().run;
    const long d = SharedLostGame().destroyed;
    ASSERT_GT(d, 0) << "the satellite was never destroyed";
    // A game starts at damage 1, so four crashes bring it to 5 and the fifth destroys the
    // satellite instead of raising it further.
    EXPECT_EQ(run.Frame(d - 1)["DamageLevel"].Int(), 5);
    int booms = 0;
    for (const std::string& s : run.Sounds(d)) booms += s == "FSOUND_PlaySound(BoomSample)";
    EXPECT_EQ(booms, 2);
    // The wreck's fifteen explosions, already updated once in that frame.
    std::vector<long long> wreckDelays;
    for (const Json& x : run.Frame(d)["Explosions"].Items()) {
        const long long xx = x["X"].Int(), yy = x["Y"].Int();
        // The 80 by 80 box keeps explosions elsewhere out of the list. Leaving out a delay of -1
        // drops those already under way, among them the wreck's first, so fourteen of its fifteen
        // remain.
        if (xx >= 255 && xx <= 334 && yy >= 230 && yy <= 309 && x["Delay"].Int() != -1) {
            wreckDelays.push_back(x["Delay"].Int());
        }
    }
    const std::vector<long long> expected = {1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27};
    EXPECT_EQ(wreckDelays, expected) << "delays 2..28 after one update (delay 0 is -1)";
    // Nothing spawns after the destruction; the game ends when the last explosion is gone.
    EXPECT_EQ(run.Frame(d + 71)["GameState"].Int(), 10);
    EXPECT_EQ(run.Frame(d + 72)["GameState"].Int(), 15);
    EXPECT_TRUE(run.Frame(d + 72)["Explosions"].Items().empty());
    EXPECT_LT(run.Frame(d + 50)["SpawnTimer"].Int(), run.Frame(d)["SpawnTimer"].Int());
}

TEST(States, GameOverScreenLastsTwoHundredFiftyFrames)
{
    const GameResult& run = SharedLostGame().run;
    const long d = SharedLostGame().destroyed;
    ASSERT_GT(d, 0);
    const long entry = d + 73;  // StartGameOver
    EXPECT_EQ(run.Sounds(entry), std::vector<std::string>{"FMUSIC_StopSong(GameSong)"});
    EXPECT_EQ(run.Frame(entry)["GameState"].Int(), 20);
    EXPECT_EQ(run.Frame(entry)["StarSpeed"].Int(), 2);
    // ASSERT stops at the first wrong frame instead of reporting up to 249 of them. The last frame
    // read below is entry + 251, or destroyed + 324, which has to fit into the 1300 frames of the
    // shared game.
    for (long k = 1; k <= 249; ++k) ASSERT_EQ(run.Frame(entry + k)["GameState"].Int(), 20) << k;
    EXPECT_EQ(run.Frame(entry + 250)["GameState"].Int(), 0);
    EXPECT_EQ(run.Frame(entry + 251)["GameState"].Int(), 3);
    // "GAME OVER" shows from the 32nd frame: the spacing steps start counting there.
    EXPECT_EQ(run.Frame(entry + 31)["GameOverStepDelay"].Int(), 3);
    // The delay falls from 3 to 2 here, to 1 in the next frame, and runs out at entry + 34, where
    // the spacing index moves to 1.
    EXPECT_EQ(run.Frame(entry + 32)["GameOverStepDelay"].Int(), 2);
    EXPECT_EQ(run.Frame(entry + 34)["GameOverSpacingIndex"].Int(), 1);
    EXPECT_EQ(run.Frame(entry + 31)["Hash"].String() == run.Frame(entry + 32)["Hash"].String(), false);
}

TEST(States, GameVariablesCarriedOverANewGame)
{
    const GameResult& run = SharedLostGame().run;
    // The search begins after the destruction, since state 3 also occurs on the title before the
    // first game.
    const long title = run.FirstFrame("GameState", 3, SharedLostGame().destroyed + 1);
    ASSERT_GT(title, 0);
    // Start a second game from the title the lost game ended on.
    GameDir dir;
    // The second run repeats the seed and the first tap, so it plays out the same lost game and a
    // title frame found in the shared run is valid here too. Changing the seed or tap in only one
    // of the two runs would break that.
    const long press = title + 5;
    const GameResult again =
        RunGame(dir, Tap(2) + Tap(press), {"--seed", "7", "--frames", std::to_string(press + 3)});
    // Press + 1 is the last frame before the new game is set up and press + 2 the one that sets it
    // up, so a value equal in both was left alone by the set-up. Score, explosions and shots are
    // checked for having been cleared.
    const Json& before = again.Frame(press + 1);  // title frame that saw the release
    const Json& after = again.Frame(press + 2);   // NewGame
    ASSERT_EQ(after["GameState"].Int(), 10);
    EXPECT_EQ(before["LastEnemyDirection"].Int(), after["LastEnemyDirection"].Int());
    EXPECT_EQ(before["RepairBannerTimer"].Int(), after["RepairBannerTimer"].Int());
    EXPECT_EQ(before["RepairBannerOn"].Bool(), after["RepairBannerOn"].Bool());
    EXPECT_EQ(before["HighScore"].Int(), after["HighScore"].Int());
    EXPECT_EQ(after["Score"].Int(), 0);
    EXPECT_EQ(after["Explosions"].Size(), 0u);
    EXPECT_EQ(after["Shots"].Size(), 0u);
}
