// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "scores/VerifyCommand.h"

#include <cstdio>

#include "io/FileReader.h"
#include "scores/Recording.h"
#include "scores/Verifier.h"

namespace scores {
namespace {

// Returns the exit status along with printing, so a caller can report and leave in one statement.
int Cannot(const std::string& message)
{
    std::fprintf(stderr, "korvald-scores: %s\n", message.c_str());
    return 1;
}

}  // namespace

int RunVerifyCommand(const std::string& path)
{
    io::ReadFailure failure;
    // One byte past the cap, so a file too long is told as such.
    const auto bytes = io::ReadWholeFile(path, kMaxRecordingBytes + 1, failure);
    if (!bytes) {
        // Only this failure gets wording of its own, since the reader does not know the limit is a
        // recording's; the others pass on the reader's message.
        if (failure.problem == io::ReadProblem::TooLarge) {
            return Cannot(path + ": the recording is longer than " +
                          std::to_string(kMaxRecordingBytes) + " bytes");
        }
        return Cannot(failure.message);
    }
    const ParsedRecording parsed =
        ParseRecording({reinterpret_cast<const char*>(bytes->data()), bytes->size()});
    if (parsed.problem != ParsedRecording::Problem::None)
        return Cannot(path + ": " + parsed.message);
    // An empty string means the version is accepted. This comes before the replay, so a refused
    // recording is never played.
    if (std::string wrong = CheckScriptVersion(parsed.script, path); !wrong.empty()) {
        return Cannot(wrong);
    }
    const std::vector<GameOverSeen> games = ListGameOvers(parsed.script, kMaxRecordingFrames);
    if (games.empty()) return Cannot(path + ": no game in it is over");
    // The printed number is one more than the index Verify takes: "game 1" here is game 0 there.
    for (size_t i = 0; i < games.size(); ++i) {
        std::printf("game %zu: score %lld at frame %lld\n", i + 1,
                    static_cast<long long>(games[i].score), static_cast<long long>(games[i].frame));
    }
    return 0;
}

}  // namespace scores
