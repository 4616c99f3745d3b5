// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// A trace line is one line of valid JSON that reads back to exactly what the game held:
// awkward text in the sound calls, the extremes of the numbers, lines long enough to
// outgrow the writer's room, and lines appended after others.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "FormFixture.h"
#include "app/Trace.h"
#include "support/Json.h"

namespace {

// Puts chosen sound cues, scores, speeds and hashes through the trace writer, then checks the
// result twice: parsed as JSON, to show the values survive, and as raw text, to pin the spelling.
// The form from the fixture supplies the remaining state, so a test sets the fields it cares about
// before writing. Expected cue strings come from FormatCue, which leaves the JSON quoting as the
// thing under test.
sound::Cue Load(const std::string& file) { return {"FSOUND_Sample_Load", {-1LL, file}}; }

class TraceLine : public FormFixture {};

TEST_F(TraceLine, SoundCallsWithAwkwardTextReadBack)
{
    // The explicit length 12 keeps the text going past its embedded NUL; it counts 11 written
    // characters plus the literal's own terminator, so the string also ends in a NUL.
    const std::vector<sound::Cue> cues{
        Load("./art/plain.wav"),      Load("quote\"and\\backslash"),
        Load("new\nline\ttab\r"),     Load(std::string("nul\0one\x01us\x1f", 12)),
        Load("del\x7f and \xc3\xa9"), {"FSOUND_PlaySound", {-1LL, Form().MissileSample}},
    };
    // The leading :: is needed: inside these tests plain TraceLine names the fixture class, not
    // the function.
    const std::string line = ::TraceLine(5, Form(), cues, 0);
    ASSERT_EQ(line.find('\n'), std::string::npos) << "one line";
    const Json sounds = Json::Parse(line)["Sounds"];
    ASSERT_EQ(sounds.Size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i) {
        EXPECT_EQ(sounds[i].String(), FormatCue(cues[i], Form())) << i;
    }
    EXPECT_EQ(sounds[5].String(), "FSOUND_PlaySound(-1,MissileSample)");
    EXPECT_NE(line.find(R"(new\u000aline\u0009tab\u000d)"), std::string::npos) << line;
}

TEST_F(TraceLine, NumbersAtTheirExtremes)
{
    struct Case {
        int64_t frame;
        int32_t score;
        float speed;
        uint64_t hash;
        const char* speedText;
        const char* hashText;
    };
    const Case cases[] = {
        {0, 0, 0.0f, 0, "0", "0000000000000000"},
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(), 0.1f,
         0xffffffffffffffffull, "0.1", "ffffffffffffffff"},
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min(), -1e-45f,
         0x0123456789abcdefull, "-1e-45", "0123456789abcdef"},
        {-1, -1, 3.4028235e38f, 0x8000000000000000ull, "3.4028235e+38", "8000000000000000"},
    };
    for (const Case& c : cases) {
        Form().Play.Score = c.score;
        Form().Play.EnemySpeed = c.speed;
        const std::string line = ::TraceLine(c.frame, Form(), {}, c.hash);
        const Json json = Json::Parse(line);
        EXPECT_EQ(json["frame"].Int(), c.frame);
        EXPECT_EQ(json["Score"].Int(), c.score);
        EXPECT_EQ(json["Hash"].String(), c.hashText);
        // Checked in the raw text, since parsing would hide how the number was spelled. The
        // closing comma stops "0" from matching the start of "0.1".
        EXPECT_NE(line.find(std::string("\"EnemySpeed\":") + c.speedText + ","), std::string::npos)
            << line;
        // Hash closes the line: 8 characters of "Hash":" with its quotes, 16 zero-padded digits
        // and the final "} make 26.
        EXPECT_EQ(line.substr(line.size() - 26), std::string("\"Hash\":\"") + c.hashText + "\"}");
    }
}

TEST_F(TraceLine, LongLinesAndLinesAfterOthers)
{
    // Far more text than the writer makes room for at first: it grows as it goes.
    std::vector<sound::Cue> cues;
    for (int i = 0; i < 400; ++i) cues.push_back(Load(std::string(i, 'a' + i % 26) + "\"\n"));
    std::string text = "{\"earlier\":1}\n";
    AppendTraceLine(text, 7, Form(), cues, 42);
    const size_t first = text.size();
    AppendTraceLine(text, 8, Form(), {}, 43);

    ASSERT_EQ(text.rfind("{\"earlier\":1}\n{\"frame\":7,", 0), 0u) << "what was there stays";
    // The earlier line is 14 characters long with its newline. The appended lines run on without a
    // separator, so `first` alone marks where the second begins.
    const std::string one = text.substr(14, first - 14);
    const std::string two = text.substr(first);
    EXPECT_EQ(one, ::TraceLine(7, Form(), cues, 42));
    EXPECT_EQ(two, ::TraceLine(8, Form(), {}, 43));
    const Json sounds = Json::Parse(one)["Sounds"];
    ASSERT_EQ(sounds.Size(), cues.size());
    for (size_t i = 0; i < cues.size(); ++i)
        EXPECT_EQ(sounds[i].String(), FormatCue(cues[i], Form()));
}

}  // namespace
