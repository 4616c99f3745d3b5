// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// mixmeter: how loud the game sounds and whether it ever clips. Measures WAV files (a
// render made with --audio-out), or replays the sound calls of a trace (--trace) and
// measures the mix, and the music and the effects alone while a game is played.
//
//   mixmeter FILE.wav...
//   mixmeter --trace T.jsonl [--art DIR] [--write PREFIX]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CueReplay.h"
#include "Levels.h"
#include "io/FileReader.h"
#include "sound/WavReader.h"
#include "sound/WavWriter.h"

namespace fs = std::filesystem;

namespace {

// Command-line front end that prints a table of levels for WAV files or for a replayed sound
// trace. main sorts the arguments and takes one of two paths: MeasureWavs reads and measures the
// files in turn, while MeasureTrace replays the same cues once per stem and finally compares
// effects with music. Both paths read their input whole, up to this cap of 1 GiB, and print rows
// through Print. The first error ends the run through Fail, whose return value becomes the exit
// code.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 30;

constexpr const char* kUsage = R"(Usage: mixmeter FILE.wav...
       mixmeter --trace TRACE.jsonl [--art DIR] [--write PREFIX]
Prints integrated loudness (LUFS), loudness range (LU), the loudest 3 s (LUFS), true
peak (dBTP), sample peak (dBFS) and the samples at full scale, as EBU R128 measures them.

With --trace, plays the Sounds lists of a korvald trace again through the game's sound
system and measures the whole mix, then the mix, the music alone and the effects alone
while a game is played (the game's song playing).

  --art DIR       the generated art folder (the build's)
  --write PREFIX  also write PREFIX-mix.wav, PREFIX-music.wav and PREFIX-effects.wav
                  (never over an existing file)
)";

void PrintHeaderOnce()
{
    // The header waits for the first row, so a run that fails before measuring anything leaves
    // stdout empty.
    static bool printed = false;
    if (printed) return;
    printed = true;
    std::printf("%-28s %8s %7s %8s %8s %9s %10s %7s\n", "what", "LUFS", "LRA", "max S", "dBTP",
                "peak", "full-scale", "seconds");
}

void Print(const std::string& what, const mixmeter::Levels& l)
{
    PrintHeaderOnce();
    std::printf("%-28s %8.1f %7.1f %8.1f %8.2f %9.2f %10zu %7.1f\n", what.c_str(), l.integratedLufs,
                l.rangeLu, l.maxShortTermLufs, l.truePeakDbtp, l.samplePeakDbfs, l.fullScaleSamples,
                l.seconds);
}

int Fail(const std::string& message)
{
    // Errors go to stderr to keep them out of the table on stdout; returning 1 lets callers write
    // "return Fail(...)".
    std::fprintf(stderr, "mixmeter: %s\n", message.c_str());
    return 1;
}

bool WriteWav(const std::string& path, const mixmeter::Render& render, std::string& error)
{
    auto wav = sound::WavWriter::Create(path, render.sampleRate, error);
    // The reason is left in `error` for the caller to print.
    if (!wav) return false;
    wav->Append(render.stereo);
    wav->Finish();
    return true;
}

int MeasureTrace(const std::string& tracePath, const fs::path& artDir, const std::string& prefix)
{
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile(tracePath, kMaxFileBytes, failure);
    if (!bytes) return Fail(failure.message);
    std::string error;
    const auto cues = mixmeter::ReadTraceCues(std::string(bytes->begin(), bytes->end()), error);
    if (!cues) return Fail(tracePath + ": " + error);

    const struct {
        mixmeter::Stem stem;
        const char* name;
    } stems[] = {{mixmeter::Stem::Mix, "mix"},
                 {mixmeter::Stem::Music, "music"},
                 {mixmeter::Stem::Effects, "effects"}};
    // All three output names are checked before the first replay, so a clash with the last one
    // stops the run before any file is written. A prefix of "out" checks out-mix.wav,
    // out-music.wav and out-effects.wav.
    for (const auto& s : stems) {
        std::error_code ignored;
        const std::string path = prefix + "-" + s.name + ".wav";
        if (!prefix.empty() && fs::exists(path, ignored)) {
            return Fail(path + ": already exists; not overwritten");
        }
    }
    double musicLufs = 0.0;
    double effectsLufs = 0.0;
    for (const auto& s : stems) {
        // Each stem is rendered from the same cues on its own, and its render is dropped before
        // the next one starts, so only one is held in memory.
        const auto render = mixmeter::Replay(*cues, artDir, s.stem, error);
        if (!render) return Fail(tracePath + ": " + error);
        // Only the mix gets a row for the whole run; every stem gets one for the part in play.
        if (s.stem == mixmeter::Stem::Mix) {
            Print("mix, whole run", mixmeter::Measure(render->stereo, render->sampleRate));
        }
        const mixmeter::Levels play = mixmeter::Measure(render->PlayOnly(), render->sampleRate);
        Print(std::string(s.name) + ", in play", play);
        if (s.stem == mixmeter::Stem::Music) musicLufs = play.integratedLufs;
        if (s.stem == mixmeter::Stem::Effects) effectsLufs = play.integratedLufs;
        // The file holds the whole render, not just the part in play that was measured above.
        if (!prefix.empty() && !WriteWav(prefix + "-" + s.name + ".wav", *render, error)) {
            return Fail(error);
        }
    }
    // A difference of two LUFS values is in LU. Music at -20.0 and effects at -17.5 print as +2.5,
    // the sign being shown either way.
    std::printf("effects over music in play: %+.1f LU\n", effectsLufs - musicLufs);
    return 0;
}

int MeasureWavs(const std::vector<std::string>& paths)
{
    for (const std::string& path : paths) {
        io::ReadFailure failure;
        const auto bytes = io::ReadWholeFile(path, kMaxFileBytes, failure);
        if (!bytes) return Fail(failure.message);
        std::string error;
        const auto pcm = sound::ReadWav(*bytes, error);
        if (!pcm) return Fail(path + ": " + error);
        // Measure takes samples as left/right pairs, so mono data would be read as half as many
        // frames with neighbouring samples split between the channels.
        if (pcm->channels != 2) return Fail(path + ": only stereo files are measured");
        // Printed at once, so the rows of earlier files are already out if a later file fails.
        Print(fs::path(path).filename().string(), mixmeter::Measure(pcm->samples, pcm->sampleRate));
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string trace;
    std::string prefix;
    // The build supplies the default folder; --art replaces it.
    fs::path artDir = KORVALD_ART_DIR;
    std::vector<std::string> wavs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        if (arg == "--trace" || arg == "--art" || arg == "--write") {
            if (i + 1 >= args.size()) return Fail("option " + arg + " needs a value");
            // The value is consumed whatever it looks like, even if it starts with "--". `arg`
            // still refers to the option after the increment, because it is bound to the element
            // and the vector does not change. When an option is repeated, the last value wins.
            const std::string& value = args[++i];
            if (arg == "--trace") trace = value;
            if (arg == "--art") artDir = value;
            if (arg == "--write") prefix = value;
        } else if (arg.starts_with("--")) {
            return Fail("unknown option " + arg + " (see --help)");
        } else {
            wavs.push_back(arg);
        }
    }
    if (!trace.empty() && !wavs.empty()) return Fail("give either --trace or WAV files");
    if (!trace.empty()) return MeasureTrace(trace, artDir, prefix);
    if (wavs.empty()) return Fail("nothing to measure (see --help)");
    return MeasureWavs(wavs);
}
