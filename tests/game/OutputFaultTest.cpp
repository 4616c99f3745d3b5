// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// When an output of the run (trace, recording, screenshot, sound) cannot be written: the
// run fails with one line naming it, and what was written stays whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "FaultFixture.h"
#include "app/InputScript.h"
#include "sound/WavReader.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using namespace fault_test;

namespace {

enum class Output { Trace, Record, Shot, Audio };

struct OutputCase {
    const char* name;
    Output output;
};

constexpr OutputCase kOutputs[] = {{"--trace", Output::Trace},
                                   {"--record", Output::Record},
                                   {"--shot", Output::Shot},
                                   {"--audio-out", Output::Audio}};

// A 60-frame game writing one output to `path`.
GameResult RunWithOutput(const FaultDir& dir, Output output, const std::string& path,
                         const std::vector<std::string>& prefix = {})
{
    dir.Write("script.txt", "seed 3\n" + Tap(5) + Tap(20) + Tap(30));
    std::vector<std::string> args = {"--headless", "--input", "script.txt", "--frames", "60"};
    switch (output) {
        case Output::Trace:
            args.insert(args.end(), {"--trace", path});
            break;
        case Output::Record:
            args.insert(args.end(), {"--record", path});
            break;
        case Output::Shot:
            args.insert(args.end(), {"--shot", "40:" + path});
            break;
        case Output::Audio:
            args.insert(args.end(), {"--audio-out", path});
            break;
    }
    return RunRaw(dir, args, prefix);
}

// Exit 1 and one line of the game, naming the file.
void ExpectOutputFailed(const GameResult& run, const std::string& path)
{
    ExpectNoCrash(run);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(CountLines(run.output, "korvald: "), 1) << run.output;
    EXPECT_EQ(CountLines(run.output, path), 1) << run.output;
}

// The header's sizes match the samples the file holds.
void ExpectWholeWav(const std::string& bytes)
{
    ASSERT_GE(bytes.size(), 44u);
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(le32(4), bytes.size() - 8);
    EXPECT_EQ(le32(40), bytes.size() - 44);
    std::string error;
    EXPECT_TRUE(
        sound::ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error))
        << error;
}

}  // namespace

TEST(Faults, EachOutputThatCannotBeWrittenFailsTheRunWithOneLine)
{
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        for (const char* path : {"/dev/full", "no/such/folder/out", "art"}) {
            SCOPED_TRACE(path);
            FaultDir dir;
            const GameResult run = RunWithOutput(dir, output.output, path);
            ExpectOutputFailed(run, path);
        }
    }
}

TEST(Faults, ADeviceNodeAtAnOutputPathIsNeverDeletedOrTruncated)
{
    if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        FaultDir dir;
        // The same device as /dev/full: every write fails.
        if (::mknod((dir / "node").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            GTEST_SKIP() << "cannot make a device node here";
        }
        const GameResult run = RunWithOutput(dir, output.output, "node");
        ExpectOutputFailed(run, "node");
        EXPECT_TRUE(fs::is_character_file(dir / "node")) << "the node is still there";
    }
}

TEST(Faults, AScreenshotOfAFrameTheRunNeverReachesFailsTheRun)
{
    FaultDir dir;
    dir.Write("script.txt", "seed 3\n");
    const GameResult run = RunRaw(dir, {"--headless", "--input", "script.txt", "--frames", "30",
                                        "--shot", "31:late.png", "--shot", "30:last.png"});
    ExpectOutputFailed(run, "late.png");
    EXPECT_TRUE(fs::exists(dir / "last.png"));
    EXPECT_FALSE(fs::exists(dir / "late.png"));
}

TEST(Faults, OutputsOnAFullDiskFailTheRunAndStayWhole)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        FaultDir dir;
        const SmallDisk disk(dir / "disk");
        if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        // Sixty frames of trace or sound do not fit in the 24 KiB left to them, and the
        // rest get no room at all.
        disk.Fill();
        if (output.output == Output::Trace || output.output == Output::Audio) {
            const fs::path filler = dir / "disk/filler";
            fs::resize_file(filler, fs::file_size(filler) - 24 * 1024);
        }
        const GameResult run = RunWithOutput(dir, output.output, "disk/out");
        ExpectOutputFailed(run, "disk/out");
        const std::string kept = fs::exists(dir / "disk/out") ? dir.Read("disk/out") : "";
        if (output.output == Output::Trace) {
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.back(), '\n') << "whole lines only";
            EXPECT_GT(CountLines(kept, "\"frame\""), 10);
        } else if (output.output == Output::Audio) {
            ExpectWholeWav(kept);
            EXPECT_GT(kept.size(), 10000u) << "the sound up to the full disk is kept";
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir / "disk")) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(
            std::count_if(left.begin(), left.end(),
                          [](const std::string& name) { return name.find("tmp") != name.npos; }),
            0)
            << "no temporary file left";
    }
}

// A render killed outright (no chance to finish the file) is still a WAV of the sound it
// wrote: its header is brought up to date with every frame's sound.
TEST(Faults, AKilledSoundRenderIsAWholeWavOfWhatItWrote)
{
    FaultDir dir;
    const std::string command =
        "cd " + ShellQuote(dir.Path().string()) + " && { " + ShellQuote(KORVALD_BINARY) +
        " --headless --autoplay --seed 3 --frames 1000000 --audio-out out.wav & game=$!; "
        "until [ \"$(stat -c %s out.wav 2>/dev/null || echo 0)\" -gt 3000000 ]; do "
        "sleep 0.01; done; kill -KILL $game; wait $game; echo \"ended $?\"; }";
    const CommandResult run = RunCommand(command, "the render to grow, then its kill");
    ASSERT_NE(run.output.find("ended 137"), std::string::npos) << run.output;

    const std::string file = dir.Read("out.wav");
    ASSERT_GT(file.size(), 3000000u);
    auto le32 = [&](size_t at) {
        return static_cast<uint32_t>(static_cast<uint8_t>(file[at])) |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 1])) << 8 |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 2])) << 16 |
               static_cast<uint32_t>(static_cast<uint8_t>(file[at + 3])) << 24;
    };
    const uint32_t counted = le32(40);
    EXPECT_EQ(le32(4), counted + 36);
    // A kill between a frame's sound and its header update leaves that one frame out.
    constexpr size_t kOneFrame = 882 * 4;
    EXPECT_LE(44 + counted, file.size());
    EXPECT_LE(file.size() - 44 - counted, kOneFrame) << "the header counts what was written";
    std::string error;
    const auto sound =
        sound::ReadWav({reinterpret_cast<const uint8_t*>(file.data()), file.size()}, error);
    ASSERT_TRUE(sound) << error;
}

namespace {

// The high score in the last whole line of a trace; -1 when there is none.
long long LastHighScore(const std::string& trace)
{
    const size_t end = trace.rfind('\n');
    if (end == std::string::npos) return -1;
    const size_t start = end == 0 ? 0 : trace.rfind('\n', end - 1);
    return Json::Parse(
               trace.substr(start == std::string::npos ? 0 : start + 1,
                            end - (start == std::string::npos ? 0 : start + 1)))["HighScore"]
        .Int();
}

long long SavedBest(const FaultDir& dir)
{
    const std::string text = dir.Read("Korvald.ini");
    const size_t at = text.find("Hi=");
    return at == std::string::npos ? -1 : std::stoll(text.substr(at + 3));
}

}  // namespace

TEST(Faults, AClosedPipeEndsTheRunSavingTheBestWithOneLineNamingIt)
{
    // The pilot plays on and on; a pipe whose reader goes away part of the way ends it.
    struct ClosedPipe {
        const char* name;
        std::vector<std::string> args;
        const char* pipeline;  // bash, with the game as "$@"
        const char* named;     // in the one line of the game
    };
    const ClosedPipe cases[] = {
        {"the trace",
         {"--trace", "/dev/stdout"},
         R"("$@" 2>err.txt | head -c 3000000 >got.txt)",
         "/dev/stdout"},
        {"the recording",
         {"--record", "/dev/stdout", "--trace", "trace.jsonl"},
         R"("$@" 2>err.txt | head -c 1000 >got.txt)",
         "/dev/stdout"},
        // Screenshots that fail each say a line on stderr; the second finds no reader.
        {"the standard error",
         {"--trace", "trace.jsonl", "--shot", "2000:no/a.png", "--shot", "2500:no/b.png"},
         R"("$@" 2>&1 >/dev/null | head -n 1 >err.txt)",
         "no/a.png"},
    };
    for (const ClosedPipe& c : cases) {
        SCOPED_TRACE(c.name);
        FaultDir dir;
        dir.Write("Korvald.ini", "");
        std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const GameResult run = RunRaw(
            dir, args,
            {"bash", "-c", std::string(c.pipeline) + "\necho \"EXIT ${PIPESTATUS[0]}\"", "pipe"},
            std::chrono::seconds(120));
        EXPECT_NE(run.output.find("EXIT 1\n"), std::string::npos) << run.output;
        const std::string said = dir.Read("err.txt");
        EXPECT_EQ(CountLines(said, "korvald: "), 1) << said;
        EXPECT_EQ(CountLines(said, c.named), 1) << said;

        const std::string trace =
            dir.Read(fs::exists(dir / "trace.jsonl") ? "trace.jsonl" : "got.txt");
        const long long best = LastHighScore(trace);
        EXPECT_GT(best, 0);
        // A trace of our own holds every frame; the pipe only what its reader took.
        if (fs::exists(dir / "trace.jsonl")) {
            EXPECT_EQ(SavedBest(dir), best);
            EXPECT_LT(CountLines(trace, "\"frame\""), 2600) << "the run ends with the pipe";
        } else {
            EXPECT_GE(SavedBest(dir), best);
        }
    }
}

namespace {

// `args` of the pilot's headless game under a file-size limit of `kib` KiB (ulimit -f).
GameResult RunUnderFileSizeLimit(const FaultDir& dir, int kib, const std::vector<std::string>& args)
{
    std::vector<std::string> all = {"--headless", "--autoplay", "--seed", "3", "--frames", "3000"};
    all.insert(all.end(), args.begin(), args.end());
    return RunRaw(dir, all,
                  {"bash", "-c", "ulimit -f " + std::to_string(kib) + " && exec \"$@\"", "limit"});
}

// The high score of the score line the pilot's headless game ends with.
long long ScoreLineBest(const std::string& output)
{
    const size_t at = output.find("HighScore ");
    return at == std::string::npos ? -1 : std::stoll(output.substr(at + 10));
}

struct LimitedOutput {
    const char* option;
    const char* path;
    int kib;  // a limit the output meets part of the way
};

constexpr LimitedOutput kLimitedOutputs[] = {{"--trace", "trace.jsonl", 100},
                                             {"--record", "recording.txt", 1},
                                             {"--audio-out", "out.wav", 500}};

}  // namespace

// A write that meets the file-size limit is a failed output, as on a full disk: one line
// naming the file, what was written cut back to whole lines (a WAV's header made to
// match its samples), the best saved, exit 1.
TEST(Faults, AnOutputThatMeetsTheFileSizeLimitFailsAndTheBestIsSaved)
{
    for (const LimitedOutput& output : kLimitedOutputs) {
        SCOPED_TRACE(output.option);
        FaultDir dir;
        const GameResult run = RunUnderFileSizeLimit(dir, output.kib, {output.option, output.path});
        ExpectOutputFailed(run, output.path);
        EXPECT_EQ(CountLines(run.output, "file-size limit"), 1) << run.output;
        const long long best = ScoreLineBest(run.output);
        EXPECT_GT(best, 900) << run.output;
        EXPECT_EQ(SavedBest(dir), best);

        const std::string kept = dir.Read(output.path);
        EXPECT_LE(kept.size(), static_cast<size_t>(output.kib) * 1024);
        EXPECT_GT(kept.size(), static_cast<size_t>(output.kib) * 1024 * 9 / 10)
            << "written up to the limit";
        if (std::string_view(output.option) == "--audio-out") {
            ExpectWholeWav(kept);
        } else {
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.back(), '\n') << "no torn line";
        }
        if (std::string_view(output.option) == "--trace") {
            EXPECT_GT(LastHighScore(kept), -1);
        }
        if (std::string_view(output.option) == "--record") {
            const ParsedScript parsed = ParseInputScript(kept, output.path);
            EXPECT_EQ(parsed.error, "");
        }
    }
}

// Under a limit of 0 no file can take a byte: an output is refused before its old file is
// emptied, the best cannot be saved and the old one stays whole, and each failure is one
// line. A trace or recording is refused before the game starts; a render fails as the
// sound starts and the game plays on.
TEST(Faults, UnderAFileSizeLimitOfZeroEveryOldFileStaysWhole)
{
    const struct {
        const char* name;
        std::vector<std::string> args;
        std::vector<const char*> named;  // the files the game's lines name, one line each
    } cases[] = {
        {"--trace", {"--trace", "trace.jsonl"}, {"trace.jsonl"}},
        {"--record", {"--record", "recording.txt"}, {"recording.txt"}},
        {"--audio-out", {"--audio-out", "out.wav"}, {"out.wav", "Korvald.ini"}},
        {"no output", {}, {"Korvald.ini"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FaultDir dir;
        for (const char* old : {"trace.jsonl", "recording.txt", "out.wav"}) dir.Write(old, "old\n");
        const GameResult run = RunUnderFileSizeLimit(dir, 0, c.args);
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_EQ(CountLines(run.output, "korvald: "), static_cast<int>(c.named.size()))
            << run.output;
        for (const char* named : c.named) EXPECT_EQ(CountLines(run.output, named), 1) << run.output;
        EXPECT_EQ(CountLines(run.output, "file-size limit"), static_cast<int>(c.named.size()));
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
        for (const char* old : {"trace.jsonl", "recording.txt", "out.wav"}) {
            EXPECT_EQ(dir.Read(old), "old\n") << old;
        }
        size_t files = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir.Path())) ++files;
        EXPECT_EQ(files, 5u) << "art, Korvald.ini and the three old files: nothing new";
    }
}
