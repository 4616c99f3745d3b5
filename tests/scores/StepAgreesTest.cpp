// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The step alone, as the score server plays a recording, against the drawn game: the
// whole play state alike after every frame, for the pilot's games and for random keys.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "app/Autopilot.h"
#include "app/GameSession.h"
#include "app/InputObservers.h"
#include "app/RunCourse.h"
#include "app/RunObserver.h"
#include "game/uMainform.h"
#include "scores/StepRun.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace {

// FNV-1a over every number of the play state, the objects' and the stars' included.
class StateHash {
public:
    template <class T>
    void Add(T value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (unsigned char b : bytes) hash_ = (hash_ ^ b) * 1099511628211ull;
    }
    uint64_t Value() const { return hash_; }

private:
    uint64_t hash_ = 14695981039346656037ull;
};

uint64_t HashOf(const TPlayState& p)
{
    StateHash h;
    for (int32_t v :
         {p.GameState, p.GunDirection, p.GunCounterClockwise, p.HoldCounter, p.SpawnTimer,
          p.DamageLevel, p.StarSpeed, p.FrameCounter, p.DisplayedScore, p.Score, p.HighScore,
          p.Heat, p.SpawnUnit, p.GameOverTimer, p.GameOverSpacingIndex, p.GameOverStepDelay,
          p.NextRepairScore, p.RepairBannerTimer, p.LastEnemyDirection}) {
        h.Add(v);
    }
    h.Add(p.SatelliteDestroyed);
    h.Add(p.RepairBannerOn);
    h.Add(p.EnemySpeed);
    h.Add(p.Shots.size());
    for (const auto& s : p.Shots) {
        for (int32_t v : {s->X, s->Y, s->Direction}) h.Add(v);
        h.Add(s->Speed);
        h.Add(s->Done);
        h.Add(s->Spent);
        h.Add(s->Trail.size());
        for (const auto& puff : s->Trail) {
            for (int32_t v : {puff->X, puff->Y, puff->Step, puff->Timer}) h.Add(v);
            h.Add(puff->Done);
        }
    }
    h.Add(p.Enemies.size());
    for (const auto& e : p.Enemies) {
        h.Add(e->X);
        h.Add(e->Y);
        h.Add(e->Speed);
        for (int32_t v : {e->Direction, e->Kind, e->Step, e->Timer}) h.Add(v);
        h.Add(e->Done);
    }
    h.Add(p.Explosions.size());
    for (const auto& x : p.Explosions) {
        for (int32_t v : {x->X, x->Y, x->Timer, x->Frame, x->Delay}) h.Add(v);
        h.Add(x->Done);
    }
    for (const TStar& star : p.Stars) {
        for (int32_t v : {star.X, star.Y, star.Z, star.Brightness}) h.Add(v);
    }
    return h.Value();
}

// The drawn game's state after each frame.
class StateHashes : public RunObserver {
public:
    void AfterFrame(TForm1& form, RunStatus&) override { hashes.push_back(HashOf(form.Play)); }
    std::vector<uint64_t> hashes;
};

// The step's state after each frame, up to as many frames as the drawn game ran.
class StepHashes final : public scores::StepWatch {
public:
    explicit StepHashes(size_t frames) : frames_(frames) {}
    void BeforeFrame() override {}
    void AfterFrame(const TPlayState& play) override { hashes.push_back(HashOf(play)); }
    bool Stopped() const override { return hashes.size() >= frames_; }
    std::vector<uint64_t> hashes;

private:
    size_t frames_;
};

// Runs a composed game in a fresh folder of its own (the best score starts at none).
class InFreshDir {
public:
    InFreshDir() : previous_(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir_.Path());
    }
    ~InFreshDir() { std::filesystem::current_path(previous_); }

private:
    GameDir dir_;
    std::filesystem::path previous_;
};

std::vector<uint64_t> DrawnGame(SessionSetup& setup, ObservedRun& run, const StateHashes& seen)
{
    const InFreshDir here;
    run.Attach(setup);
    {
        GameSession session(std::move(setup));
        EXPECT_TRUE(session.Started());
        session.Run();
    }
    return seen.hashes;
}

std::vector<uint64_t> StepOnly(const std::string& recording, size_t frames)
{
    const ParsedScript parsed = ParseInputScript(recording, "recording");
    EXPECT_EQ(parsed.error, "");
    ScriptKeys keys(parsed.script.events);
    StepHashes watch(frames);
    scores::StepRecording(parsed.script, keys, watch);
    return watch.hashes;
}

// The first frame (from 1) where the two runs differ, 0 when none does.
size_t FirstDifference(const std::vector<uint64_t>& drawn, const std::vector<uint64_t>& step)
{
    for (size_t i = 0; i < std::max(drawn.size(), step.size()); ++i) {
        if (i >= drawn.size() || i >= step.size() || drawn[i] != step[i]) return i + 1;
    }
    return 0;
}

// Keys a person might press: taps, holds, pauses, now and then ESCAPE (which leaves a
// game, and on the title the program), and a close after the last of some; the keys end
// within `frames` + 450.
std::string RandomKeys(uint32_t seed, int64_t frames)
{
    std::mt19937 random(seed);
    std::string script = "seed " + std::to_string(seed) + "\n";
    int64_t frame = 1 + random() % 80;
    while (frame < frames) {
        const uint32_t what = random() % 100;
        if (what < 70) {
            script += Tap(frame);
            frame += 2 + random() % 20;
        } else if (what < 92) {
            const int64_t hold = 3 + random() % 40;
            script += KeyLine(frame, "space", true) + KeyLine(frame + hold, "space", false);
            frame += hold + 1 + random() % 10;
        } else if (what < 97) {
            frame += 50 + random() % 400;
        } else {
            script += Tap(frame, "escape");
            frame += 2 + random() % 30;
        }
    }
    if (seed % 3 == 0) script += std::to_string(frame) + " close\n";
    return script;
}

}  // namespace

TEST(StepAgrees, WithTheDrawnGameOnRandomKeys)
{
    constexpr int64_t kFrames = 4000;
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::string script = RandomKeys(seed, kFrames);
        ParsedScript parsed = ParseInputScript(script, "script");
        ASSERT_EQ(parsed.error, "");
        const bool closes = parsed.script.events.back().kind == ScriptEvent::Kind::Close;
        ObservedRun run;
        SessionSetup setup;
        setup.seed = seed;
        setup.platform.keys = run.Add<ScriptFeed>(std::move(parsed.script.events)).Keys();
        run.Add<FrameLimit>(kFrames + 500);
        const StateHashes& seen = run.Add<StateHashes>();
        const std::vector<uint64_t> drawn = DrawnGame(setup, run, seen);
        ASSERT_GT(drawn.size(), 100u);
        // The step must stop by itself where a close ended the drawn game.
        const std::vector<uint64_t> step = StepOnly(script, closes ? SIZE_MAX : kFrames + 500);
        EXPECT_EQ(FirstDifference(drawn, step), 0u) << script;
    }
}

TEST(StepAgrees, WithTheDrawnGameOnThePilotsGames)
{
    // The seeds the pilot's score is measured on, each to its first game over.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        auto pilot = std::make_shared<Autopilot>();
        ObservedRun run;
        run.Add<PilotFeed>(pilot);
        std::string error;
        std::unique_ptr<KeyRecording> recorder = KeyRecording::Open("", seed, error, true);
        ASSERT_TRUE(recorder) << error;
        const KeyRecording& recording = *recorder;
        run.Add(std::move(recorder));
        run.Add<StopAtGameOver>();
        run.Add<FrameLimit>(60000);
        const StateHashes& seen = run.Add<StateHashes>();
        SessionSetup setup;
        setup.platform.keys = pilot;
        setup.seed = seed;
        const std::vector<uint64_t> drawn = DrawnGame(setup, run, seen);
        ASSERT_GT(drawn.size(), 1000u);
        EXPECT_EQ(FirstDifference(drawn, StepOnly(recording.Text(), drawn.size())), 0u);
    }
}
