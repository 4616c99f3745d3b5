#include "PilotGame.h"

#include <memory>

#include "app/GameSession.h"
#include "game/FrameObserver.h"
#include "game/uMainform.h"

namespace {

// Lets the pilot decide each frame and stops at the first game over or the cap.
class PilotWatcher : public FrameObserver {
public:
    PilotWatcher(Autopilot& pilot, int64_t frameCap) : pilot_(pilot), frameCap_(frameCap) {}

    void AfterHighScoreRead(TForm1&) override {}
    void BeforeFrame(TForm1& form) override { pilot_.Decide(form); }
    void AfterFrame(TForm1& form) override
    {
        ++frames_;
        gameOver_ = form.GameState == gsGameOverInit;
        if (gameOver_ || frames_ >= frameCap_) Application->StopNow();
    }

    int64_t Frames() const { return frames_; }
    bool GameOver() const { return gameOver_; }

private:
    Autopilot& pilot_;
    int64_t frameCap_;
    int64_t frames_ = 0;
    bool gameOver_ = false;
};

// Restores the working directory however the game ends.
class WorkingDirectory {
public:
    explicit WorkingDirectory(const std::filesystem::path& dir)
        : previous_(std::filesystem::current_path())
    {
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
    auto pilot = std::make_shared<Autopilot>(nullptr, tuning);
    PilotWatcher watcher(*pilot, frameCap);

    SessionSetup setup;
    setup.platform.keys = pilot;
    setup.seed = seed;
    setup.observer = &watcher;

    PilotGameResult result;
    result.seed = seed;
    {
        GameSession session(std::move(setup));
        session.Run();
        result.score = session.Form().Score;
        result.failed = !session.Started();
    }
    result.frames = watcher.Frames();
    result.gameOver = watcher.GameOver();
    return result;
}
