// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "app/Runner.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autopilot.h"
#include "app/GameSession.h"
#include "app/InputObservers.h"
#include "app/InputScript.h"
#include "app/Options.h"
#include "app/OutputObservers.h"
#include "app/PlayerSettings.h"
#include "app/RunCourse.h"
#include "app/RunObserver.h"
#include "app/ScoreSubmitter.h"
#include "app/Usage.h"
#include "cdx/Display.h"
#include "cdx/Platform.h"
#include "cdx/StopSignals.h"
#include "game/SimulationVersion.h"
#include "game/uMainform.h"
#include "sound/SoundSystem.h"

namespace {

constexpr int kBadUsage = 2;
constexpr int kOutputFailed = 1;

int Fail(int exitCode, const std::string& message)
{
    std::fprintf(stderr, "korvald: %s\n", message.c_str());
    return exitCode;
}

sound::Output ChooseSoundOutput(const Options& options)
{
    if (!options.audioOut.empty()) return sound::Output::Offline;
    if (options.mute || options.headless) return sound::Output::Silent;
    return sound::Output::Device;
}

int Run(const Options& options, const RunHooks& hooks)
{
    std::optional<InputScript> script;
    if (!options.input.empty()) {
        ParsedScript parsed = LoadInputScript(options.input);
        if (!parsed.error.empty()) return Fail(kBadUsage, parsed.error);
        if (std::string wrong = CheckScriptVersion(parsed.script, options.input); !wrong.empty())
            return Fail(kBadUsage, wrong);
        script = std::move(parsed.script);
    }
    PlayerSettings settings(options);
    // A score server's ticket gives the seed; without one the run plays as ever. The
    // settings file's server is for games played by hand: not for a replay, a chosen seed
    // or the pilot.
    const bool byHand = !options.seed && options.input.empty() && !options.autoplay;
    const std::string serverInSettings = byHand ? settings.ScoreServer() : "";
    if (options.daily && options.scoreServer.empty() && serverInSettings.empty()) {
        return Fail(kBadUsage, "--daily needs a score server: --score-server URL or ScoreServer=");
    }
    const ScoreServerLink scores =
        JoinScoreServer(options.scoreServer, serverInSettings, hooks.scoreServer, {options.daily});
    const uint32_t seed = scores.ticket            ? scores.ticket->seed
                          : scores.practiceSeed    ? *scores.practiceSeed
                          : options.seed           ? *options.seed
                          : script && script->seed ? *script->seed
                                                   : static_cast<uint32_t>(std::time(nullptr));

    std::string error;
    std::unique_ptr<TraceWriter> trace;
    if (!options.trace.empty() && !(trace = TraceWriter::Open(options.trace, error))) {
        return Fail(kOutputFailed, error);
    }
    std::unique_ptr<KeyRecording> recording;
    if ((!options.record.empty() || scores.ticket) &&
        !(recording = KeyRecording::Open(options.record, seed, error, scores.ticket.has_value()))) {
        return Fail(kOutputFailed, error);
    }

    SessionSetup setup;
    setup.platform.mode = settings.Mode();
    setup.platform.display = settings.Display();
    setup.platform.libraryMessages = options.verbose;
    setup.platform.onPlayerCommand = [&settings](cdx::PlayerCommand c) {
        return settings.Command(c);
    };
    setup.sound = ChooseSoundOutput(options);
    setup.audioOut = options.audioOut;
    setup.seed = seed;
    setup.levels = settings.Levels();
    setup.playerNotes = true;
    setup.catchStopSignals = true;

    // The observers in the order each moment reaches them: keys are decided before they
    // are recorded, and the trace is written before the run may stop.
    ObservedRun run;
    if (script) setup.platform.keys = run.Add<ScriptFeed>(std::move(script->events)).Keys();
    if (options.autoplay) {
        // In a window the person watching keeps ESCAPE; the pilot has only SPACE.
        auto pilot = std::make_shared<Autopilot>(options.headless ? nullptr : &cdx::LiveKeys());
        setup.platform.keys = pilot;
        run.Add<PilotFeed>(std::move(pilot));
    }
    if (trace) run.Add(std::move(trace));
    if (scores.ticket) {
        run.Add<ScoreSubmitter>(
            *scores.server, *recording,
            ChoosePlayerName(options.playerName, settings.PlayerName(), *scores.ticket),
            options.daily);
    }
    if (recording) run.Add(std::move(recording));
    if (!options.shots.empty()) run.Add<FrameShots>(options.shots);
    if (!options.audioOut.empty()) run.Add<SoundRender>();
    run.Add<ClosedConsole>();
    if (hooks.gameOver) run.Add<GameOverNotice>(hooks.gameOver);
    if (hooks.title) run.Add<TitleNotice>(hooks.title);
    if (options.frames) run.Add<FrameLimit>(*options.frames, FrameLimit::AtLimit::Close);
    run.Attach(setup);

    int exitCode = 0;
    bool saveFailed = false;
    {
        GameSession session(std::move(setup));
        session.Run();
        if (options.autoplay && options.headless) {
            std::printf("Score %d HighScore %d\n", session.Form().Play.Score,
                        session.Form().Play.HighScore);
            // A closed pipe that already ended the run is not said again for this line.
            if (std::fflush(stdout) != 0 && !(errno == EPIPE && run.Status().EndRequested())) {
                run.Status().OutputFailed("cannot write the standard output: " +
                                          std::string(std::strerror(errno)));
            }
        }
        if (const auto display = cdx::CurrentDisplayChoices()) {
            saveFailed = !settings.Save(*display, cdx::PlayerSwitchedMode());
        }
        exitCode = session.ExitCode();
        saveFailed = (session.Started() && session.Form().LastSaveFailed()) || saveFailed;
    }
    // The outputs are complete once the session has closed the sound.
    if (!run.Finish(exitCode == 0)) exitCode = std::max(exitCode, kOutputFailed);
    // However the run ended (its frame limit, a close, a stop signal), a save that failed
    // at its end (the best, the player's settings) fails it: it was said, never success.
    if (saveFailed) exitCode = std::max(exitCode, kOutputFailed);
    // A run a stop signal cut short says so as a shell expects (128 + the signal), unless
    // something failed on the way out.
    if (const int signal = cdx::StopSignalNumber(); signal != 0 && exitCode == 0) {
        exitCode = 128 + signal;
    }
    return exitCode;
}

}  // namespace

const char* KorvaldSimulationVersion() { return kSimulationVersion; }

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
        // The program's version, then the simulation's (what a recording plays into),
        // then the licence.
        std::printf("korvald %s\n%s\n", KORVALD_VERSION, kSimulationVersion);
        std::fputs(
            "Copyright (c) 2026 the Korvald developers\n"
            "Licence: MIT <https://opensource.org/license/mit>\n"
            "This is free software: you are free to change and redistribute it.\n"
            "There is NO WARRANTY, to the extent permitted by law.\n",
            stdout);
        return 0;
    }
    try {
        return Run(parsed.options, hooks);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "korvald: unexpected error: %s\n", error.what());
        return 1;
    }
}
