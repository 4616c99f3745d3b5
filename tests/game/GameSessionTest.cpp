// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Bring-up and tear-down in this process: whatever a session did, it leaves nothing
// behind for the next one (the soak and pilotscore run many sessions one after another).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "cdx/Platform.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"
#include "support/GameRun.h"

namespace {

// Runs sessions in one process, alternating failed and successful starts, and checks the global
// state during and after each. The working folder decides whether a start finds its art, and the
// observer counts the frames and ends a good run. Each session must be destroyed before the
// globals are checked for leftovers.
class NoKeys : public cdx::KeySource {
public:
    bool IsDown(int) override { return false; }
};

// Stops the frame loop after a number of frames.
class StopAfter : public FrameObserver {
public:
    explicit StopAfter(int frames) : frames_(frames) {}
    void AfterHighScoreRead(TForm1&) override {}
    void BeforeFrame(TForm1&) override {}
    void AfterFrame(TForm1&) override
    {
        // The count goes up before the test, so a limit of 30 stops the loop after the thirtieth
        // frame, not one later.
        if (++seen >= frames_) Application->StopNow();
    }
    int seen = 0;

private:
    int frames_;
};

class GameSessionTest : public ::testing::Test {
protected:
    void SetUp() override { previous_ = std::filesystem::current_path(); }
    // The working folder belongs to the whole process, so it is put back for the tests that
    // follow.
    void TearDown() override { std::filesystem::current_path(previous_); }

    std::filesystem::path previous_;
};

TEST_F(GameSessionTest, AFailedStartTearsDownAsCleanlyAsAGoodOneAndTheNextSessionRuns)
{
    GameDir noArt(false);
    GameDir withArt;
    // This order puts a good start after a failed one and a failed one after a good one.
    for (const bool art : {false, true, false, true}) {
        SCOPED_TRACE(art ? "with art" : "without art");
        std::filesystem::current_path(art ? withArt.Path() : noArt.Path());
        // Declared outside the inner block because the session is given its address and must be
        // gone before it.
        StopAfter observer(30);
        {
            SessionSetup setup;
            setup.platform.keys = std::make_shared<NoKeys>();
            setup.seed = 5;
            setup.observer = &observer;
            testing::internal::CaptureStderr();
            GameSession session(std::move(setup));
            const std::string errors = testing::internal::GetCapturedStderr();
            EXPECT_EQ(session.Started(), art) << errors;
            EXPECT_EQ(Application, &session.App());
            EXPECT_TRUE(cdx::Config().keys != nullptr) << "the session's keys are in place";
            // Run is called after a failed start too, and must then return without a single frame.
            session.Run();
            EXPECT_EQ(observer.seen, art ? 30 : 0) << "a failed start never enters the game";
        }
        EXPECT_EQ(Application, nullptr);
        EXPECT_TRUE(cdx::Config().keys == nullptr) << "no keys left over for the next session";
        EXPECT_EQ(cdx::Config().mode, cdx::DisplayMode::Fullscreen) << "the configuration is reset";
    }
}

}  // namespace
