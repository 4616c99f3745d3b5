// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The command line: any words (NUL-separated in the input) are options the game can
// run with, or one line naming the problem.
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "app/Options.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args;
    std::string word;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == '\0') {
            args.push_back(std::move(word));
            word.clear();
        } else {
            word += static_cast<char>(data[i]);
        }
    }
    if (size > 0) args.push_back(std::move(word));
    const ParsedOptions parsed = ParseOptions(args);

    if (!parsed.error.empty()) {
        fuzz::Require(parsed.error.find('\n') == std::string::npos, "the message is one line");
        return 0;
    }
    const Options& o = parsed.options;
    fuzz::Require(!(o.window && o.headless), "window and headless together");
    fuzz::Require(o.audioOut.empty() || o.headless, "audio out without headless");
    fuzz::Require(!o.frames || *o.frames >= 0, "negative frame limit");
    for (const ShotRequest& shot : o.shots) {
        fuzz::Require(shot.frame >= 1 && !shot.path.empty(),
                      "a screenshot needs a frame and a file");
    }
    return 0;
}
