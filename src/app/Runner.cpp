#include "app/Runner.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/GameSession.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/PlayerNote.h"
#include "app/PlayerSettings.h"
#include "app/Recorder.h"
#include "app/ScriptKeys.h"
#include "app/Trace.h"
#include "app/Usage.h"
#include "cdx/Platform.h"
#include "cdx/SdlDisplay.h"
#include "cdx/StopSignals.h"
#include "game/FrameObserver.h"
#include "game/SimulationVersion.h"
#include "io/OutputFile.h"
#include "game/uMainform.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kOutputFailed = 1;

// Watches the frame loop: numbers the frames, feeds scripted keys or lets the pilot
// decide them, records, traces, takes screenshots, renders sound offline and stops at the
// frame limit.
class RunWatcher : public FrameObserver {
public:
    RunWatcher(const Options& options, const RunHooks& hooks, std::shared_ptr<ScriptKeys> script,
               std::shared_ptr<Autopilot> pilot)
        : options_(options), hooks_(hooks), script_(std::move(script)), pilot_(std::move(pilot))
    {
    }

    bool Open(uint32_t seed)
    {
        std::string error;
        if (!options_.trace.empty()) {
            trace_ = io::OutputFile::Create(options_.trace, false, error);
            if (!trace_) return Fail(error);
        }
        if (!options_.record.empty()) {
            recorder_ = std::make_unique<Recorder>(options_.record, seed);
            if (!recorder_->Error().empty()) return Fail(recorder_->Error());
        }
        return true;
    }

    void AfterHighScoreRead(TForm1& form) override
    {
        WriteTrace(form);
        if (options_.frames && *options_.frames == 0) Application->StopNow();
    }

    void BeforeFrame(TForm1& form) override
    {
        ++frame_;
        if (script_) script_->SetFrame(frame_);
        if (pilot_) pilot_->Decide(form);
        if (recorder_) recorder_->SampleKeys(frame_, ActiveKeys());
    }

    void AfterFrame(TForm1& form) override
    {
        WriteTrace(form);
        if (recorder_) OutputFailed(recorder_->Error());
        for (const ShotRequest& shot : options_.shots) {
            if (shot.frame != frame_) continue;
            OutputFailed(cdx::SavePng(*form.Display->BackBuffer(), shot.path));
        }
        if (!options_.audioOut.empty()) {
            sound::RenderFrame();
            OutputFailed(sound::OutputError());
        }
        if (form.GameState == gsGameOverInit && lastState_ != gsGameOverInit && hooks_.gameOver) {
            hooks_.gameOver();
        }
        lastState_ = form.GameState;
        if (options_.frames && frame_ >= *options_.frames) Application->StopNow();
    }

    // Once the run is over: outputs are finished and checked; a screenshot of a frame the
    // run never reached is a failed output too (unless the start already failed and said
    // so). True when every output is whole.
    bool Finish(bool started)
    {
        if (trace_ && !trace_->Close()) OutputFailed(trace_->Error());
        if (recorder_ && !recorder_->Finish()) OutputFailed(recorder_->Error());
        OutputFailed(sound::OutputError());
        for (const ShotRequest& shot : options_.shots) {
            if (started && shot.frame > frame_) {
                OutputFailed("no screenshot " + shot.path + ": the run ended at frame " +
                             std::to_string(frame_) + ", before frame " +
                             std::to_string(shot.frame));
            }
        }
        return reported_.empty();
    }

    // A close request handled in the message step before the next frame.
    void CloseMessage()
    {
        if (recorder_) recorder_->Close(frame_ + 1);
    }

    // Close commands of the script for the frame about to run.
    std::vector<cdx::PlatformEvent> ScriptedEvents()
    {
        std::vector<cdx::PlatformEvent> events;
        if (script_) {
            for (int n = script_->TakeCloses(frame_ + 1); n > 0; --n) {
                events.push_back(cdx::PlatformEvent::CloseRequested);
            }
        }
        return events;
    }

private:
    bool Fail(const std::string& message)
    {
        std::fprintf(stderr, "korvald: %s\n", message.c_str());
        return false;
    }

    // Says each failed output once, as it happens; the run goes on and ends with exit 1.
    void OutputFailed(const std::string& error)
    {
        if (error.empty()) return;
        for (const std::string& said : reported_) {
            if (said == error) return;
        }
        reported_.push_back(error);
        std::fprintf(stderr, "korvald: %s\n", error.c_str());
    }

    cdx::KeySource& ActiveKeys()
    {
        auto& keys = cdx::Config().keys;
        return keys ? *keys : cdx::LiveKeys();
    }

    void WriteTrace(TForm1& form)
    {
        const std::vector<sound::Cue> cues = sound::TakeCues();
        if (!trace_ || trace_->Failed()) return;
        const CDXSurface* picture = form.Display ? form.Display->BackBuffer() : nullptr;
        const uint64_t hash = picture ? HashPixels(picture->Pixels()) : HashPixels({});
        // Each line goes in whole or not at all.
        if (!trace_->Append(TraceLine(frame_, form, cues, hash) + '\n')) {
            OutputFailed(trace_->Error());
        }
    }

    const Options& options_;
    const RunHooks& hooks_;
    std::shared_ptr<ScriptKeys> script_;
    std::shared_ptr<Autopilot> pilot_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<io::OutputFile> trace_;
    std::vector<std::string> reported_;
    int64_t frame_ = 0;
    int32_t lastState_ = gsTitleInit;
};

sound::Output ChooseSoundOutput(const Options& options)
{
    if (!options.audioOut.empty()) return sound::Output::Offline;
    if (options.mute || options.headless) return sound::Output::Silent;
    return sound::Output::Device;
}

int Run(const Options& options, const RunHooks& hooks)
{
    std::shared_ptr<ScriptKeys> script;
    std::optional<uint32_t> scriptSeed;
    if (!options.input.empty()) {
        ParsedScript parsed = LoadInputScript(options.input);
        if (!parsed.error.empty()) {
            std::fprintf(stderr, "korvald: %s\n", parsed.error.c_str());
            return kBadUsage;
        }
        scriptSeed = parsed.script.seed;
        script = std::make_shared<ScriptKeys>(std::move(parsed.script.events));
    }
    const uint32_t seed = options.seed ? *options.seed
                          : scriptSeed ? *scriptSeed
                                       : static_cast<uint32_t>(std::time(nullptr));

    // In a window the person watching keeps ESCAPE; the pilot has only SPACE.
    std::shared_ptr<Autopilot> pilot;
    if (options.autoplay) {
        pilot = std::make_shared<Autopilot>(options.headless ? nullptr : &cdx::LiveKeys());
    }
    RunWatcher watcher(options, hooks, script, pilot);
    if (!watcher.Open(seed)) return kOutputFailed;

    PlayerSettings settings(options);
    SessionSetup setup;
    setup.platform.mode = settings.Mode();
    setup.platform.display = settings.Display();
    setup.platform.keys = script;
    if (pilot) setup.platform.keys = pilot;
    setup.platform.scriptedEvents = [&watcher] { return watcher.ScriptedEvents(); };
    setup.platform.onPlayerCommand = [&settings](cdx::PlayerCommand c) {
        return settings.Command(c);
    };
    setup.sound = ChooseSoundOutput(options);
    setup.audioOut = options.audioOut;
    setup.seed = seed;
    setup.observer = &watcher;
    sound::SetPlayerLevels(settings.Levels());
    cdx::CatchStopSignals();

    int exitCode = 0;
    {
        GameSession session(std::move(setup));
        session.App().OnCloseMessage = [&watcher] { watcher.CloseMessage(); };
        TForm1& form = session.Form();
        cdx::Config().drawNote = [&form](CDXSurface& picture, std::string_view note) {
            if (form.SmallFont) DrawPlayerNote(picture, *form.SmallFont, note);
        };
        session.Run();
        cdx::Config().drawNote = nullptr;
        if (options.autoplay && options.headless) {
            std::printf("Score %d HighScore %d\n", form.Score, form.HighScore);
        }
        if (const auto display = cdx::CurrentDisplayChoices()) settings.Save(*display);
        exitCode = session.ExitCode();
    }
    // The outputs are complete once the session has closed the sound.
    if (!watcher.Finish(exitCode == 0)) exitCode = std::max(exitCode, kOutputFailed);
    return exitCode;
}

}  // namespace

int KorvaldMain(int argc, char** argv, const RunHooks& hooks)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    const ParsedOptions parsed = ParseOptions(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "korvald: %s\n", parsed.error.c_str());
        return kBadUsage;
    }
    if (parsed.options.help) {
        std::fputs(UsageText().c_str(), stdout);
        return 0;
    }
    if (parsed.options.version) {
        std::printf("korvald %s\n%s\n", KORVALD_VERSION, kSimulationVersion);
        return 0;
    }
    try {
        return Run(parsed.options, hooks);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvald: unexpected error: %s\n", error.what());
        return 1;
    }
}
