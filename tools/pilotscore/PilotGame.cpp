// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "PilotGame.h"

#include <memory>

#include "app/GameSession.h"
#include "app/InputObservers.h"
#include "app/RunCourse.h"
#include "app/RunObserver.h"

namespace {

// Restores the working directory however the game ends.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path())
    {
        // The old directory is already saved by the initializer above, which has to run before
        // this change.
        std::filesystem::current_path(dir);
    }
    ~WorkingDirectory() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

}  // namespace

PilotGameResult PlayPilotGame(uint32_t seed, int64_t frameCap, const PilotTuning& tuning,
                              const std::filesystem::path& workDir)
{
    const WorkingDirectory inWorkDir(workDir);
    // One Autopilot is shared: it goes to PilotFeed among the observers and also serves as the
    // session's keys, so both must get the same object.
    auto pilot = std::make_shared<Autopilot>(nullptr, tuning);
    ObservedRun run;
    run.Add<PilotFeed>(pilot);
    run.Add<StopAtGameOver>();
    run.Add<FrameLimit>(frameCap);
    // This reference points into `run`, so `run` has to outlive the reads of the outcome below.
    const RunResult& outcome = run.Add<RunResult>();

    SessionSetup setup;
    setup.platform.keys = pilot;
    setup.seed = seed;
    run.Attach(setup);

    PilotGameResult result;
    result.seed = seed;
    {
        // The session lives only in this block: Started() is asked before it is destroyed, and the
        // outcome is read afterwards.
        GameSession session(std::move(setup));
        session.Run();
        result.failed = !session.Started();
    }
    result.score = outcome.Outcome().score;
    result.frames = outcome.Outcome().frames;
    result.gameOver = outcome.Outcome().gameOver;
    return result;
}
