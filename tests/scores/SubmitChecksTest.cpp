// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A game sent again is known from its text: it plays as the listed recording up to the
// listed game over and changes no key after it.
#include <gtest/gtest.h>

#include "scores/Recording.h"
#include "scores/SubmitChecks.h"

namespace {

InputScript Script(const std::string& text)
{
    const scores::ParsedRecording parsed = scores::ParseRecording(text);
    EXPECT_EQ(parsed.problem, scores::ParsedRecording::Problem::None) << parsed.message;
    return parsed.script;
}

TEST(ListedGameAgain, OnlyTheListedGameWithNoKeyAfterItsEnd)
{
    // The listed game ended at frame 3000; its recording goes on into the next game.
    const std::string game = "seed 7\n5 space down\n6 space up\n900 space down\n901 space up\n";
    const std::string listed = game + "3400 space down\n3401 space up\n";
    const int64_t end = 3000;
    const struct {
        const char* what;
        std::string sent;
        bool again;
    } cases[] = {
        {"the game as it was sent", game, true},
        {"the listed recording cut at the end", listed.substr(0, listed.find("3400")), true},
        {"a close after the game over", game + "3100 close\n", true},
        {"the listed recording whole (the next game's keys)", listed, false},
        {"a key pressed a frame after the game over", game + "3001 space down\n", false},
        // Not the listed game's keys up to its end: only playing it can tell.
        {"a key pressed in the game over's frame", game + "3000 space down\n", false},
        {"another seed", "seed 8\n5 space down\n6 space up\n900 space down\n901 space up\n", false},
        {"a key moved by a frame",
         "seed 7\n5 space down\n6 space up\n900 space down\n902 space up\n", false},
        {"a key line fewer", "seed 7\n5 space down\n6 space up\n900 space down\n", false},
        {"a key line more before the end", game + "2000 space down\n2001 space up\n", false},
        {"ESCAPE for SPACE", "seed 7\n5 space down\n6 space up\n900 escape down\n901 escape up\n",
         false},
        {"a close before the end", game + "2999 close\n", false},
    };
    const InputScript listedScript = Script(listed);
    for (const auto& c : cases) {
        EXPECT_EQ(scores::IsListedGameAgain(Script(c.sent), listedScript, end), c.again) << c.what;
    }
}

}  // namespace
