// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// When the machine lets the game down (no audio device, no display): it runs silent, or
// ends its start saying why, and the old high score is never lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FaultFixture.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using namespace fault_test;

TEST(Faults, NoAudioDeviceRunsSilent)
{
    if (!Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        FaultDir dir;
        dir.Write("script.txt", kShortGame);
        const GameResult run =
            RunRaw(dir, {"--window", "--input", "script.txt", "--trace", "trace.jsonl"},
                   {"env", std::string("SDL_AUDIODRIVER=") + driver, "xvfb-run", "-a", "-s",
                    "-screen 0 1024x768x24"});
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // On the real clock frame 120 runs after the close only if its 20 ms are up by
        // then; either way the game ran to the close.
        const int lines = CountLines(dir.Read("trace.jsonl"), "\"frame\"");
        EXPECT_TRUE(lines == 120 || lines == 121) << lines << "\n" << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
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
        // The first of the game's lines says why; what it could not load after that follows.
        const size_t first = run.output.find("korvald: ");
        ASSERT_NE(first, std::string::npos) << run.output;
        const std::string line = run.output.substr(first, run.output.find('\n', first) - first);
        EXPECT_NE(line.find("display"), std::string::npos) << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
    }
}
