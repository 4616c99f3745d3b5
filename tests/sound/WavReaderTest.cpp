// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <gtest/gtest.h>

#include <random>

#include "sound/AudioFixtures.h"
#include "sound/WavReader.h"

using namespace sound_test;
using sound::ReadWav;

namespace {

// Checks ReadWav against WAV files built in memory. GoodCases pairs files with the rate, channels
// and samples they must decode to, and BadCases pairs files with a piece of the error they must
// cause; one test walks each table. The last test has no expected result per file and asks only
// that damaged input gives either usable sound or a reason. Both tables use the fmt body below,
// and they are functions called from inside the tests, so it is initialised before they read it.
const Bytes kFmtMono16 = FmtBody(1, 1, 44100, 16);

struct GoodCase {
    const char* what;
    Bytes file;
    int rate;
    int channels;
    std::vector<std::int16_t> samples;
};

std::vector<GoodCase> GoodCases()
{
    // Tag 0xFFFE moves the real format into a sub-format after the basic 16 bytes. The extension
    // is 2 + 4 + 16 = 22 bytes, where the 16-byte GUID is the two-byte 1 followed by the 14 bytes
    // pushed in the loop.
    Bytes extensible = FmtBody(0xFFFE, 1, 44100, 16);
    AppendLe16(extensible, 22);   // extension size
    AppendLe16(extensible, 16);   // valid bits
    AppendLe32(extensible, 0x4);  // channel mask
    AppendLe16(extensible, 1);    // PCM sub-format GUID
    for (std::uint8_t b :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
        extensible.push_back(b);
    }
    // The chunk declares 1000 bytes but holds 6, and the three samples that are there must still
    // come out.
    Bytes truncated = Riff({{"fmt ", kFmtMono16}, {"data", Pcm16({5, 6, 7}), 1000}});
    Bytes longRiff = Riff({{"fmt ", kFmtMono16}, {"data", Pcm16({9})}}, 5000);
    // The RIFF size ends the file two samples into the data chunk.
    Bytes shortRiff = Riff({{"fmt ", kFmtMono16}, {"data", Pcm16({1, 2, 3, 4})}}, 4 + 24 + 8 + 4);
    // An 8-bit sample b becomes (b - 128) * 256, so 0 gives -32768, 128 gives 0 and 255 gives
    // 32512. In the stereo file with three 16-bit samples the third has no partner, so only the
    // first two are expected.
    return {
        {"16-bit mono",
         Wav16(22050, 1, {0, 100, -100, 32767, -32768}),
         22050,
         1,
         {0, 100, -100, 32767, -32768}},
        {"16-bit stereo", Wav16(8000, 2, {1, -1, 2, -2}), 8000, 2, {1, -1, 2, -2}},
        {"8-bit unsigned becomes signed 16-bit",
         Riff({{"fmt ", FmtBody(1, 2, 11025, 8)}, {"data", {0, 128, 255, 129}}}),
         11025,
         2,
         {-32768, 0, 32512, 256}},
        {"odd-sized chunk before the data is padded",
         Riff({{"fmt ", kFmtMono16}, {"LIST", {1, 2, 3}}, {"data", Pcm16({42})}}),
         44100,
         1,
         {42}},
        {"data before fmt",
         Riff({{"data", Pcm16({3, 4})}, {"fmt ", kFmtMono16}}),
         44100,
         1,
         {3, 4}},
        {"data chunk cut short uses what is there", truncated, 44100, 1, {5, 6, 7}},
        {"RIFF size past the end of the file", longRiff, 44100, 1, {9}},
        {"bytes past the RIFF size are ignored", shortRiff, 44100, 1, {1, 2}},
        {"partial last frame is dropped",
         Riff({{"fmt ", FmtBody(1, 2, 44100, 16)}, {"data", Pcm16({1, 2, 3})}}),
         44100,
         2,
         {1, 2}},
        {"odd data size then another chunk",
         Riff({{"fmt ", FmtBody(1, 1, 44100, 8)}, {"data", {130, 126, 128}}, {"cue ", {0, 0}}}),
         44100,
         1,
         {512, -512, 0}},
        {"extensible PCM",
         Riff({{"fmt ", extensible}, {"data", Pcm16({11, 12})}}),
         44100,
         1,
         {11, 12}},
    };
}

TEST(WavReader, DecodesWellFormedFiles)
{
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.what);
        std::string error;
        const auto sound = ReadWav(c.file, error);
        // ASSERT rather than EXPECT, since the lines below dereference the result; a failure here
        // ends the test and skips the remaining cases.
        ASSERT_TRUE(sound) << error;
        EXPECT_EQ(sound->sampleRate, c.rate);
        EXPECT_EQ(sound->channels, c.channels);
        EXPECT_EQ(sound->samples, c.samples);
    }
}

// Matching the reason as well as the refusal shows that the file failed on the intended check and
// not on another one.
struct BadCase {
    const char* what;
    Bytes file;
    const char* reason;  // part of the message
};

std::vector<BadCase> BadCases()
{
    const Bytes data = Pcm16({1, 2, 3, 4});
    Bytes tooHigh = FmtBody(1, 1, 44100, 16);
    // Bytes 4 to 7 of the fmt body are the little-endian sample rate, which becomes 4294967295.
    tooHigh[4] = tooHigh[5] = tooHigh[6] = tooHigh[7] = 0xFF;
    Bytes floatExtensible = FmtBody(0xFFFE, 1, 44100, 16);
    AppendLe16(floatExtensible, 22);
    AppendLe16(floatExtensible, 16);
    AppendLe32(floatExtensible, 0);
    AppendLe16(floatExtensible, 3);  // IEEE float sub-format
    // Fills the sub-format up to 16 bytes, so that the declared extension size of 22 matches. The
    // expected error names the outer tag, 0xFFFE = 65534, and not the 3 inside.
    floatExtensible.insert(floatExtensible.end(), 14, 0);
    Bytes cutHeader = Wav16(44100, 1, {1, 2});
    // 12 bytes of RIFF header and 8 of chunk header leave 10 of the 16 fmt bytes.
    cutHeader.resize(30);
    // A size past the end is judged by chunk: an oversized fmt is refused as such, while an
    // oversized junk chunk ends the search, so the fmt after it is reported as missing. The fifth
    // argument of FmtBody is the block align: two 16-bit channels need 4, so 2 is refused.
    return {
        {"empty file", {}, "too short"},
        {"shorter than a RIFF header", {'R', 'I', 'F', 'F', 0, 0, 0}, "too short"},
        {"not RIFF", {'R', 'I', 'F', 'X', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF"},
        {"RIFF but not WAVE", Riff({{"data", data}}, {}, "AVI "), "not WAVE"},
        {"RIFF size smaller than its header", Riff({{"fmt ", kFmtMono16}, {"data", data}}, 2),
         "RIFF size"},
        {"header cut inside fmt", cutHeader, "fmt chunk runs past"},
        {"no fmt chunk", Riff({{"data", data}}), "no fmt"},
        {"no data chunk", Riff({{"fmt ", kFmtMono16}}), "no data"},
        {"fmt chunk too small",
         Riff({{"fmt ", Bytes(kFmtMono16.begin(), kFmtMono16.begin() + 14)}, {"data", data}}),
         "shorter than 16"},
        {"fmt size huge", Riff({{"fmt ", kFmtMono16, 0xFFFFFFF0u}, {"data", data}}),
         "fmt chunk runs past"},
        {"huge chunk hides the rest", Riff({{"junk", {}, 0xFFFFFFFFu}, {"fmt ", kFmtMono16}}),
         "no fmt"},
        {"float samples", Riff({{"fmt ", FmtBody(3, 1, 44100, 32)}, {"data", data}}),
         "format tag 3"},
        {"extensible float", Riff({{"fmt ", floatExtensible}, {"data", data}}), "format tag 65534"},
        {"zero channels", Riff({{"fmt ", FmtBody(1, 0, 44100, 16, 2)}, {"data", data}}),
         "channel count is 0"},
        {"six channels", Riff({{"fmt ", FmtBody(1, 6, 44100, 16)}, {"data", data}}), "6 channels"},
        {"zero sample rate", Riff({{"fmt ", FmtBody(1, 1, 0, 16)}, {"data", data}}),
         "sample rate is 0"},
        {"absurd sample rate", Riff({{"fmt ", tooHigh}, {"data", data}}), "too high"},
        {"24-bit samples", Riff({{"fmt ", FmtBody(1, 1, 44100, 24)}, {"data", data}}), "24-bit"},
        {"12-bit samples", Riff({{"fmt ", FmtBody(1, 1, 44100, 12, 2)}, {"data", data}}), "12-bit"},
        {"block align disagrees", Riff({{"fmt ", FmtBody(1, 2, 44100, 16, 2)}, {"data", data}}),
         "block align 2"},
        {"two fmt chunks", Riff({{"fmt ", kFmtMono16}, {"fmt ", kFmtMono16}, {"data", data}}),
         "more than one fmt"},
        {"empty data chunk", Riff({{"fmt ", kFmtMono16}, {"data", {}}}), "no samples"},
        {"data shorter than one frame", Riff({{"fmt ", kFmtMono16}, {"data", {7}}}), "no samples"},
    };
}

TEST(WavReader, RejectsMalformedFilesWithAReason)
{
    for (const BadCase& c : BadCases()) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(ReadWav(c.file, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
}

// Every prefix and many random corruptions of a good file: each is either read or
// refused with a reason, and nothing is read out of bounds (the sanitizer build checks).
TEST(WavReader, SurvivesTruncationAndCorruption)
{
    const Bytes good = Riff({{"fmt ", FmtBody(1, 2, 44100, 16)},
                             {"LIST", {1, 2, 3}},
                             {"data", Pcm16({1, 2, 3, 4, 5, 6, 7, 8})}});
    // The bound takes in both the empty prefix and the whole file.
    for (std::size_t length = 0; length <= good.size(); ++length) {
        std::string error;
        const auto sound = ReadWav(std::span(good).first(length), error);
        EXPECT_TRUE(sound || !error.empty()) << length;
    }
    // The fixed seed gives the same corruptions on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        Bytes bad = good;
        // One to four writes. Two may hit the same byte, or one may put back the value it had, so
        // fewer bytes can change.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < flips; ++i) {
            bad[random() % bad.size()] = static_cast<std::uint8_t>(random());
        }
        // The + 1 lets the full length come up too, which tests corruption without truncation.
        bad.resize(random() % (bad.size() + 1));
        std::string error;
        const auto sound = ReadWav(bad, error);
        if (sound) {
            // A damaged file may still be readable, but then it must hold at least one frame and
            // no partial one.
            EXPECT_GT(sound->FrameCount(), 0u);
            EXPECT_EQ(sound->samples.size() % static_cast<std::size_t>(sound->channels), 0u);
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

}  // namespace
