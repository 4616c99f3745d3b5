// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The built-in pilot: whole autoplayed games run headless, recorded and replayed; the
// pilot's choices in small set-ups; and its model of the play area, frame for frame
// against the game itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "app/Autopilot.h"
#include "app/PilotWorld.h"
#include "game/FormFixture.h"
#include "game/step/GameSteps.h"
#include "support/GameRun.h"

namespace {

std::vector<Json> ReadTrace(const GameDir& dir, const std::string& name)
{
    std::vector<Json> frames;
    std::istringstream lines(dir.Read(name));
    std::string line;
    while (std::getline(lines, line)) frames.push_back(Json::Parse(line));
    return frames;
}

// The frames of "N space up" lines of an input script.
std::vector<size_t> SpaceReleases(const std::string& script)
{
    std::vector<size_t> frames;
    std::istringstream lines(script);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        size_t frame = 0;
        std::string key, change;
        if (words >> frame >> key >> change && key == "space" && change == "up") {
            frames.push_back(frame);
        }
    }
    return frames;
}

}  // namespace

TEST(Autopilot, HeadlessAutoplayStartsAGameByItselfAndScores)
{
    GameDir dir;
    const GameResult run = RunRaw(
        dir, {"--headless", "--autoplay", "--seed", "3", "--frames", "2000", "--trace", "t.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::vector<Json> frames = ReadTrace(dir, "t.jsonl");
    ASSERT_EQ(frames.size(), 2001u);

    long firstPlay = -1;
    for (size_t n = 0; n < frames.size() && firstPlay < 0; ++n) {
        if (frames[n]["GameState"].Int() == 10) firstPlay = static_cast<long>(n);
    }
    ASSERT_GT(firstPlay, 0) << "no game started";
    EXPECT_LT(firstPlay, 150) << "the title should not keep the pilot long";

    // Early enemies are slow: a good pilot takes them all, quickly, without a scratch.
    const Json& last = frames.back();
    EXPECT_EQ(last["GameState"].Int(), 10);
    EXPECT_EQ(last["DamageLevel"].Int(), 1);
    EXPECT_GE(last["Score"].Int(), 3000);
    EXPECT_EQ(run.output, "Score " + std::to_string(last["Score"].Int()) + " HighScore " +
                              std::to_string(last["HighScore"].Int()) + "\n");
}

TEST(Autopilot, RecordedAutoplayReplaysFrameForFrameThroughAGameOverIntoTheNextGame)
{
    GameDir played;
    const GameResult run = RunRaw(played, {"--headless", "--autoplay", "--seed", "7", "--frames",
                                           "10000", "--record", "game.txt", "--trace", "a.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const std::string script = played.Read("game.txt");
    EXPECT_NE(script.find("\nseed 7\n"), std::string::npos) << script.substr(0, 200);
    EXPECT_EQ(script.find("escape"), std::string::npos) << "the pilot only ever uses SPACE";

    // Played to the end: lost, the game-over screen, the title, and a new game.
    const std::vector<Json> frames = ReadTrace(played, "a.jsonl");
    long gameOver = -1, nextGame = -1;
    for (size_t n = 1; n < frames.size(); ++n) {
        const long long before = frames[n - 1]["GameState"].Int();
        const long long now = frames[n]["GameState"].Int();
        EXPECT_FALSE(before == 10 && now == 0) << "left a game by ESCAPE in frame " << n;
        if (now == 20 && gameOver < 0) gameOver = static_cast<long>(n);
        if (now == 10 && gameOver > 0 && nextGame < 0) nextGame = static_cast<long>(n);
    }
    ASSERT_GT(gameOver, 0) << "the first game never ended";
    EXPECT_GT(nextGame, gameOver) << "no second game after the game over";

    // Every release in play fires: the pilot never taps a gun too hot to shoot.
    int releases = 0;
    for (const size_t n : SpaceReleases(script)) {
        if (n >= frames.size() || frames[n - 1]["GameState"].Int() != 10 ||
            frames[n]["GameState"].Int() != 10 || frames[n]["SatelliteDestroyed"].Bool()) {
            continue;
        }
        ++releases;
        EXPECT_EQ(frames[n]["Heat"].Int(), frames[n - 1]["Heat"].Int() + 10) << "frame " << n;
    }
    EXPECT_GT(releases, 100);

    // The recording, replayed without the pilot, gives the very same game.
    GameDir replayed;
    replayed.Write("game.txt", script);
    const GameResult replay = RunRaw(
        replayed, {"--headless", "--input", "game.txt", "--frames", "10000", "--trace", "b.jsonl"});
    ASSERT_EQ(replay.exitCode, 0) << replay.output;
    EXPECT_TRUE(played.Read("a.jsonl") == replayed.Read("b.jsonl")) << "the replay differs";

    const GameResult both = RunRaw(replayed, {"--headless", "--autoplay", "--input", "game.txt"});
    EXPECT_EQ(both.exitCode, 2) << both.output;
}

// --- The pilot's choices, in set-ups made by hand ------------------------------------------

namespace {

class AutopilotSetUp : public FormFixture {
protected:
    void SetUp() override
    {
        FormFixture::SetUp();
        pilot_ = std::make_shared<Autopilot>();
        cdx::Config().keys = pilot_;
        TForm1& f = Form();
        f.NewGame();
        f.Play.Enemies.clear();
        f.Play.SpawnTimer = 1000000;
        // A still enemy above, out of every shot's reach, keeps the spawner from bringing
        // a new one when the others are gone.
        AddEnemy(6, 0.0f);
    }

    TEnemy& AddEnemy(int32_t direction, float speed)
    {
        Form().Play.Enemies.push_back(std::make_unique<TEnemy>(speed, direction));
        return *Form().Play.Enemies.back();
    }

    // Play frames with the pilot at the key, as the frame loop runs them; every release
    // must fire.
    void Play(int frames)
    {
        TForm1& f = Form();
        for (int n = 0; n < frames && f.Play.GameState == gsPlaying; ++n) {
            const int32_t heat = f.Play.Heat;
            pilot_->Decide(f.Play);
            const bool down = pilot_->IsDown(kKeySpace);
            f.PlayFrame();
            f.AfterStateRoutine();
            if (wasDown_ && !down) {
                ++shots_;
                EXPECT_EQ(f.Play.Heat, heat + 10) << "a release that did not fire";
            }
            EXPECT_FALSE(pilot_->IsDown(kKeyEscape));
            wasDown_ = down;
        }
    }

    std::shared_ptr<Autopilot> pilot_;
    bool wasDown_ = false;
    int shots_ = 0;
};

}  // namespace

TEST_F(AutopilotSetUp, AnEnemyInFrontOfTheGunTakesOneShot)
{
    TForm1& f = Form();
    f.Play.GunDirection = 4;
    AddEnemy(0, 1.0f).X = 560;
    Play(120);
    EXPECT_EQ(f.Play.Score, 100);
    EXPECT_EQ(shots_, 1);
    EXPECT_EQ(f.Play.DamageLevel, 1);
}

TEST_F(AutopilotSetUp, AnEnemyJustBehindTheGunIsReachedByReversingNotByAFullTurn)
{
    TForm1& f = Form();
    f.Play.GunDirection = 0;  // stepping clockwise; the enemy needs direction 7, one step back
    AddEnemy(3, 1.0f);
    Play(200);
    EXPECT_EQ(f.Play.Score, 100);
    EXPECT_EQ(f.Play.GunCounterClockwise, 1);
    EXPECT_LE(shots_, 2);
}

TEST_F(AutopilotSetUp, AHotGunWaitsForTheHeatAndStillStopsACloseEnemy)
{
    TForm1& f = Form();
    f.Play.GunDirection = 4;
    f.Play.Heat = 120;
    AddEnemy(0, 2.0f).X = 480;  // about 60 frames from the satellite
    Play(150);
    EXPECT_EQ(f.Play.Score, 100);
    EXPECT_EQ(f.Play.DamageLevel, 1);
}

TEST_F(AutopilotSetUp, EnemiesFromEveryLineAtOnceAreAllShotDown)
{
    TForm1& f = Form();
    const struct {
        int32_t direction;
        float speed;
    } wave[] = {{0, 1.0f}, {1, 1.25f}, {2, 1.0f}, {3, 1.5f}, {4, 1.25f}, {5, 1.0f}};
    for (const auto& e : wave) AddEnemy(e.direction, e.speed);
    Play(400);
    EXPECT_EQ(f.Play.Score, 600);
    EXPECT_EQ(f.Play.DamageLevel, 1);
}

// --- The pilot's model against the game ----------------------------------------------------

namespace {

// SPACE from a fixed pattern.
class PatternKeys : public cdx::KeySource {
public:
    bool IsDown(int code) override { return code == kKeySpace && down; }
    bool down = false;
};

void ExpectSameWorld(const pilot::World& model, const TForm1& game, int frame)
{
    SCOPED_TRACE("frame " + std::to_string(frame));
    EXPECT_EQ(model.gun.direction, game.Play.GunDirection);
    EXPECT_EQ(model.gun.counterClockwise, game.Play.GunCounterClockwise);
    EXPECT_EQ(model.gun.holdCounter, game.Play.HoldCounter);
    EXPECT_EQ(model.gun.heat, game.Play.Heat);
    for (int32_t d = 0; d < 8; ++d) {
        std::vector<std::pair<float, float>> expected, predicted;
        for (const auto& e : game.Play.Enemies) {
            if (!e->Done && e->Direction == d) expected.emplace_back(e->X, e->Y);
        }
        for (const pilot::Enemy& e : model.enemies[d]) {
            if (e.alive) predicted.emplace_back(e.x, e.y);
        }
        EXPECT_EQ(predicted, expected) << "enemies of direction " << d;
    }
    std::vector<std::tuple<int32_t, int32_t, bool>> expected, predicted;
    for (const auto& s : game.Play.Shots) {
        if (!s->Done) expected.emplace_back(s->X, s->Y, s->Spent);
    }
    for (const pilot::Shot& s : model.shots) {
        if (!s.spent || s.lastTest > frame) predicted.emplace_back(s.x, s.y, s.spent);
    }
    EXPECT_EQ(predicted, expected) << "shots";
}

}  // namespace

using AutopilotModel = FormFixture;

TEST_F(AutopilotModel, ForeseesThePlayFrameExactly)
{
    // Key patterns as frame → down: quick taps until hot, a hold that reverses and fires,
    // slow taps.
    const struct {
        const char* name;
        bool (*down)(int frame);
    } patterns[] = {
        {"quick taps", [](int n) { return n % 2 == 0; }},
        {"hold, then taps", [](int n) { return n < 20 || (n > 24 && n % 6 == 0); }},
        {"slow taps", [](int n) { return n % 9 == 0; }},
    };
    int32_t kills = 0, crashes = 0, snapshots = 0;
    for (const auto& pattern : patterns) {
        SCOPED_TRACE(pattern.name);
        auto keys = std::make_shared<PatternKeys>();
        cdx::Config().keys = keys;
        TForm1& f = Form();
        f.NewGame();
        f.Play.Enemies.clear();
        f.Play.SpawnTimer = 1000000;
        const struct {
            int32_t direction;
            float speed;
            float ahead;  // pixels already flown along each moving axis
        } enemies[] = {{6, 0.0f, 0},   {0, 1.75f, 120}, {0, 1.75f, 10},
                       {2, 2.5f, 0},   {5, 1.25f, 90},  {4, 3.0f, 40},
                       {3, 1.0f, 200}, {7, 4.25f, 0},   {1, 3.0f, 240}};
        for (const auto& e : enemies) {
            f.Play.Enemies.push_back(std::make_unique<TEnemy>(e.speed, e.direction));
            TNoDraw unseen;
            for (int step = 0; e.ahead > 0 && step < static_cast<int>(e.ahead / e.speed); ++step) {
                f.Play.Enemies.back()->Update(unseen);
            }
        }
        f.Play.GunDirection = 2;
        f.Play.Heat = 30;

        // The poll before the first frame saw SPACE up.
        keys->down = false;
        f.Input->ReadDevices();
        pilot::World model = pilot::World::Snapshot(f.Play, false);
        for (int frame = 0; frame < 200; ++frame) {
            keys->down = pattern.down(frame);
            const int32_t score = f.Play.Score;
            const int32_t damage = f.Play.DamageLevel;
            f.PlayFrame();
            const pilot::FrameEvents events = model.Step(frame, keys->down);
            kills += (f.Play.Score - score) / 100;
            crashes += f.Play.DamageLevel - damage;
            EXPECT_EQ(events.kills, static_cast<float>((f.Play.Score - score) / 100)) << frame;
            EXPECT_EQ(events.crashes, static_cast<float>(f.Play.DamageLevel - damage)) << frame;
            ExpectSameWorld(model, f, frame);

            // A snapshot taken now sees the shots as the model does: the same places, and
            // spent ones hit for as long as their smoke lasts.
            const pilot::World fresh = pilot::World::Snapshot(f.Play, keys->down);
            std::vector<int32_t> expected, seen;
            for (const pilot::Shot& s : model.shots) {
                if (s.spent && s.lastTest > frame) expected.push_back(s.lastTest);
            }
            for (const pilot::Shot& s : fresh.shots) {
                if (s.spent) seen.push_back(s.lastTest + frame + 1);
            }
            snapshots += !seen.empty();
            EXPECT_EQ(seen, expected) << "spent shots seen in frame " << frame;
            if (HasFailure()) return;
        }
    }
    EXPECT_GT(kills, 0) << "the patterns should shoot something down";
    EXPECT_GT(crashes, 0) << "and let something through";
    EXPECT_GT(snapshots, 0) << "and leave spent shots behind";
}

TEST_F(AutopilotModel, ForeseesWhenAndWhereTheSpawnerBringsTheNextEnemy)
{
    // The spawner's two reasons to bring an enemy, each after the frame loop's ramp has
    // made enemies faster: its timer runs out, or the last enemy has gone (here by
    // crashing, which leaves the list empty one frame later).
    const struct {
        const char* name;
        int32_t frameCounter;
        int32_t spawnTimer;
        int32_t direction;  // of the one enemy in flight
        float speed;
    } cases[] = {
        {"the timer runs out", 490, 30, 6, 0.0f},  // a still enemy above, never gone
        {"the last enemy crashes", 450, 1000000, 0, 3.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto keys = std::make_shared<PatternKeys>();
        cdx::Config().keys = keys;
        TForm1& f = Form();
        f.NewGame();
        f.Play.Enemies.clear();
        f.Play.Enemies.push_back(std::make_unique<TEnemy>(c.speed, c.direction));
        f.Play.FrameCounter = c.frameCounter;
        f.Play.SpawnTimer = c.spawnTimer;
        f.Play.LastEnemyDirection = 2;
        f.Input->ReadDevices();

        pilot::World model = pilot::World::Snapshot(f.Play, false);
        model.spawnGenerations = 1;
        int spawnFrame = -1;
        for (int frame = 0; frame < 200 && spawnFrame < 0; ++frame) {
            // The frame loop's ramp runs before every frame after the snapshot's.
            if (frame > 0) RampDifficulty(f.Play.FrameCounter, f.Play.EnemySpeed, f.Play.SpawnUnit);
            const int32_t lastDirection = f.Play.LastEnemyDirection;
            f.PlayFrame();
            model.Step(frame, false);

            std::vector<int32_t> possible;
            for (int32_t d = 0; d < 8; ++d) {
                for (const pilot::Enemy& e : model.enemies[d]) {
                    if (!e.Real()) possible.push_back(d);
                }
            }
            // A new enemy never comes from the last one's direction.
            if (f.Play.LastEnemyDirection == lastDirection) {
                EXPECT_TRUE(possible.empty()) << "foreseen too early, in frame " << frame;
                continue;
            }
            spawnFrame = frame;
            const TEnemy& made = *f.Play.Enemies.back();
            ASSERT_EQ(possible.size(), 7u) << "frame " << frame;
            EXPECT_EQ(std::count(possible.begin(), possible.end(), lastDirection), 0);
            bool found = false;
            for (const pilot::Enemy& e : model.enemies[made.Direction]) {
                if (e.Real()) continue;
                found = true;
                EXPECT_EQ(e.x, made.X);
                EXPECT_EQ(e.y, made.Y);
                EXPECT_EQ(e.speed, made.Speed);
            }
            EXPECT_TRUE(found) << "the direction the game chose, " << made.Direction;
        }
        ASSERT_GT(spawnFrame, 0) << "the spawner brought nothing";
        EXPECT_GT(f.Play.EnemySpeed, 1.0f) << "the ramp should have run before the spawn";
    }
}

TEST(AutopilotNextEnemies, WithNoEnemyLeftTheModelWeighsWhereTheyMayComeFrom)
{
    pilot::World world;
    world.lastEnemyDirection = 3;
    world.spawnTimer = 500;
    world.spawnGenerations = 2;
    // A shot stopped just past the right edge, where enemies from the right come in.
    world.shots.Add({654, 283, 4, 10.0f, true, 0, 100});

    world.Step(0, false);
    std::vector<int32_t> directions;
    for (int32_t d = 0; d < 8; ++d) {
        for (const pilot::Enemy& e : world.enemies[d]) {
            directions.push_back(d);
            EXPECT_FLOAT_EQ(e.weight, 1.0f / 7);
            EXPECT_EQ(e.generation, 1);
            EXPECT_EQ(e.x, EnemyStartX[d]);
            EXPECT_EQ(e.y, EnemyStartY[d]);
        }
    }
    EXPECT_EQ(directions, (std::vector<int32_t>{0, 1, 2, 4, 5, 6, 7})) << "never the last one's";

    // The one from the right meets the stopped shot at once and makes way for the next.
    const pilot::FrameEvents events = world.Step(1, false);
    EXPECT_FLOAT_EQ(events.kills, 1.0f / 7);
    int after = 0;
    for (int32_t d = 0; d < 8; ++d) {
        for (const pilot::Enemy& e : world.enemies[d]) {
            if (e.generation != 2) continue;
            ++after;
            EXPECT_NE(d, 0);
            EXPECT_FLOAT_EQ(e.weight, 1.0f / 49);
        }
    }
    EXPECT_EQ(after, 7);
    EXPECT_FALSE(world.Quiet());
}
