// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// When the machine lets the game down (no audio device, no display): it runs silent, or
// ends its start saying why, and the old high score is never lost.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "FaultFixture.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using namespace fault_test;

namespace {

// Every line the game wrote begins with "korvald: ".
void ExpectOnlyOurLines(const std::string& output)
{
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        EXPECT_TRUE(line.starts_with("korvald: ")) << line;
    }
}

}  // namespace

// What the sound library says of a device it cannot open is kept back: the game's one
// line says it, marked as the sound's. --verbose lets the library's own lines through.
TEST(Faults, NoAudioDeviceRunsSilent)
{
    if (!Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    const struct {
        const char* driver;
        const char* device;  // ALSA's, where it is the driver
        bool verbose;
    } cases[] = {
        {"dummy", "", false},
        {"no-such-driver", "", false},
        {"alsa", "hw:99", false},
        {"alsa", "hw:99", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.driver) + (c.verbose ? " --verbose" : ""));
        FaultDir dir;
        dir.Write("script.txt", kShortGame);
        std::vector<std::string> args = {"--window", "--input", "script.txt", "--trace",
                                         "trace.jsonl"};
        if (c.verbose) args.push_back("--verbose");
        const GameResult run = RunRaw(
            dir, args,
            {"env", std::string("SDL_AUDIODRIVER=") + c.driver, std::string("AUDIODEV=") + c.device,
             "xvfb-run", "-a", "-s", "-screen 0 1024x768x24"});
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // On the real clock frame 120 runs after the close only if its 20 ms are up by
        // then; either way the game ran to the close.
        const int lines = CountLines(dir.Read("trace.jsonl"), "\"frame\"");
        EXPECT_TRUE(lines == 120 || lines == 121) << lines << "\n" << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
        if (std::string(c.driver) != "dummy") {
            EXPECT_EQ(CountLines(run.output, "korvald: sound: "), 1) << run.output;
        }
        if (c.verbose) {
            EXPECT_NE(run.output.find("ALSA lib "), std::string::npos) << run.output;
        } else {
            ExpectOnlyOurLines(run.output);
        }
    }
}

TEST(Faults, NoDisplayEndsTheStartSayingSo)
{
    const std::vector<std::string> withoutDisplay = {
        "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
    for (const auto& mode : {std::vector<std::string>{"--window"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(mode.empty() ? "full screen" : "window");
        FaultDir dir;
        dir.Write("script.txt", kShortGame);
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--input", "script.txt", "--frames", "50"});
        const GameResult run = RunRaw(dir, args, withoutDisplay);
        ExpectNoCrash(run);
        EXPECT_NE(run.exitCode, 0) << run.output;
        // One line says why; nothing else can load without a display, nor is tried.
        EXPECT_EQ(CountLines(run.output, ""), 1) << run.output;
        EXPECT_TRUE(run.output.starts_with("korvald: no display found")) << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
    }
}
