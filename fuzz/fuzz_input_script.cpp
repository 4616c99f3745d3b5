// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Input scripts: any text is a script of ordered events or one line naming the file, the
// line and the problem; a good script plays back without surprises.
#include <algorithm>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "app/InputScript.h"
#include "app/ScriptKeys.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const fuzz::ScratchFile file("script.txt");
    file.Write({data, size});
    ParsedScript parsed = LoadInputScript(file.Path());

    if (!parsed.error.empty()) {
        fuzz::Require(parsed.error.starts_with(file.Path() + ":"), "the message names the file");
        fuzz::Require(parsed.error.find('\n') == std::string::npos, "the message is one line");
        return 0;
    }
    // Another build's version is refused in one line naming the file.
    const std::string wrong = CheckScriptVersion(parsed.script, file.Path());
    fuzz::Require(wrong.empty() || wrong.starts_with(file.Path() + ":"),
                  "the refusal names the file");
    fuzz::Require(wrong.find('\n') == std::string::npos, "the refusal is one line");
    int64_t last = 1;
    for (const ScriptEvent& event : parsed.script.events) {
        fuzz::Require(event.frame >= last, "frames in order, from 1 on");
        last = event.frame;
        if (event.kind != ScriptEvent::Kind::Close) {
            fuzz::Require(KeyNameFromCode(event.key) != nullptr, "a known key");
        }
    }

    ScriptKeys keys(std::move(parsed.script.events));
    // Play the script through in ever longer steps, so that huge frame numbers end soon.
    int64_t frame = 0;
    while (frame < keys.LastFrame()) {
        const int64_t left = keys.LastFrame() - frame;
        frame += std::min(left, 1 + frame / 2);
        keys.SetFrame(frame);
        (void)keys.IsDown(32);
        (void)keys.IsDown(27);
        fuzz::Require(keys.TakeCloses(frame) >= 0, "close count");
    }
    return 0;
}
