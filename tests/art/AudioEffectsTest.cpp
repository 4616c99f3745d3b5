// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The two sound effects of art/: plain 16-bit mono WAV files of the right length that
// start and end quietly, and whose sound moves the way a launch and a blast do.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/AudioFiles.h"

namespace audio_test {
namespace {

// Reads each effect's WAV bytes by hand into float samples, then measures them. ParseWav walks the
// chunks into a Wav. The Effect fixture does this in SetUp, and its tests check the format, the
// length and the peaks, while the EffectSound tests compare an early stretch of one named file
// with a later one. A malformed file can leave the rate at 0, so the tests assert on the rate
// before they divide by it or turn seconds into sample positions.
struct Wav {
    int format = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<float> pcm;
};

// at() throws on a short file instead of reading past its end. Bytes 0x22 0x56 give 0x5622, which
// is 22050.
unsigned Le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
unsigned Le32(const Bytes& b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

// Walks the chunks; fails the test on anything malformed.
Wav ParseWav(const Bytes& bytes)
{
    Wav wav;
    if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
        std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE") {
        ADD_FAILURE() << "not a RIFF WAVE file";
        return wav;
    }
    // The RIFF size leaves out the 8 bytes of its own id and size field.
    EXPECT_EQ(Le32(bytes, 4), bytes.size() - 8) << "RIFF size";
    bool sawData = false;
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string id(bytes.begin() + at, bytes.begin() + at + 4);
        const std::size_t size = Le32(bytes, at + 4);
        if (at + 8 + size > bytes.size()) {
            ADD_FAILURE() << "chunk " << id << " runs past the end";
            return wav;
        }
        if (id == "fmt ") {
            wav.format = Le16(bytes, at + 8);
            wav.channels = Le16(bytes, at + 10);
            wav.rate = static_cast<int>(Le32(bytes, at + 12));
            wav.bits = Le16(bytes, at + 22);
            // Bytes per second, then bytes per sample frame: 16-bit mono at 22050 Hz must say
            // 44100 and 2.
            EXPECT_EQ(Le32(bytes, at + 16),
                      static_cast<unsigned>(wav.rate * wav.channels * wav.bits / 8));
            EXPECT_EQ(Le16(bytes, at + 20), static_cast<unsigned>(wav.channels * wav.bits / 8));
        } else if (id == "data") {
            sawData = true;
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                // The cast restores the sign: 0xFFFF becomes -1, not 65535. Dividing by 32768 puts
                // samples in -1 up to just under 1.
                wav.pcm.push_back(static_cast<int16_t>(Le16(bytes, at + 8 + i)) / 32768.0f);
            }
        }
        // Chunks are padded to an even length that their size does not count: a 5-byte chunk moves
        // on by 8 + 5 + 1 = 14.
        at += 8 + size + size % 2;
    }
    EXPECT_TRUE(sawData) << "no data chunk";
    return wav;
}

struct EffectCase {
    const char* file;
    double shortest;
    double longest;
};

std::ostream& operator<<(std::ostream& out, const EffectCase& effect) { return out << effect.file; }

class Effect : public testing::TestWithParam<EffectCase> {
protected:
    void SetUp() override { wav = ParseWav(ReadBytes(ArtPath(GetParam().file))); }
    std::size_t At(double seconds) const { return static_cast<std::size_t>(seconds * wav.rate); }
    // Counts one sample per frame, so this is the length of a mono file.
    double Seconds() const { return static_cast<double>(wav.pcm.size()) / wav.rate; }
    Wav wav;
};

TEST_P(Effect, IsSixteenBitMonoPcmOfItsLength)
{
    EXPECT_EQ(wav.format, 1);
    EXPECT_EQ(wav.channels, 1);
    EXPECT_EQ(wav.bits, 16);
    EXPECT_TRUE(wav.rate == 22050 || wav.rate == 44100) << wav.rate;
    ASSERT_GT(wav.rate, 0);
    EXPECT_GE(Seconds(), GetParam().shortest);
    EXPECT_LE(Seconds(), GetParam().longest);
}

TEST_P(Effect, IsLoudWithoutClippingAndStartsAndEndsQuietly)
{
    ASSERT_GT(wav.rate, 0);
    // Keeps the unsigned subtraction for the last 10 ms below from wrapping round on a very short
    // file.
    ASSERT_GT(wav.pcm.size(), At(0.1));
    EXPECT_GT(Peak(wav.pcm), 0.3);
    EXPECT_LT(Peak(wav.pcm), 0.95) << "room to mix two at once over the music";
    EXPECT_LT(Peak(wav.pcm, 0, 2), 0.05) << "a click at the start";
    EXPECT_LT(Peak(wav.pcm, wav.pcm.size() - At(0.01)), 0.02) << "a click at the end";
}

INSTANTIATE_TEST_SUITE_P(Art, Effect,
                         testing::Values(EffectCase{"korvald_missile.wav", 0.2, 0.45},
                                         EffectCase{"korvald_boom.wav", 0.8, 1.2}),
                         [](const testing::TestParamInfo<EffectCase>& info) {
                             // Drops the "korvald_" prefix and the extension, as a test name may
                             // not contain a dot.
                             return std::string(info.param.file).substr(8, 4);  // "miss", "boom"
                         });

TEST(EffectSound, TheMissileRisesAsItLeaves)
{
    const Wav wav = ParseWav(ReadBytes(ArtPath("korvald_missile.wav")));
    ASSERT_GT(wav.rate, 0);
    const auto at = [&](double s) { return static_cast<std::size_t>(s * wav.rate); };
    // A higher pitch crosses zero more often, so a rising sound scores higher later on.
    EXPECT_GT(ZeroCrossingRate(wav.pcm, wav.rate, at(0.12), at(0.24)),
              1.3 * ZeroCrossingRate(wav.pcm, wav.rate, 0, at(0.08)));
}

TEST(EffectSound, TheBlastDarkensAsItDies)
{
    const Wav wav = ParseWav(ReadBytes(ArtPath("korvald_boom.wav")));
    ASSERT_GT(wav.rate, 0);
    const auto at = [&](double s) { return static_cast<std::size_t>(s * wav.rate); };
    EXPECT_GT(ZeroCrossingRate(wav.pcm, wav.rate, 0, at(0.15)),
              1.5 * ZeroCrossingRate(wav.pcm, wav.rate, wav.pcm.size() - at(0.4), wav.pcm.size()));
    // 12 dB is about a fourfold drop in amplitude.
    EXPECT_GT(RmsDb(wav.pcm, 0, at(0.2)), RmsDb(wav.pcm, wav.pcm.size() - at(0.3)) + 12.0)
        << "the blast fades";
}

}  // namespace
}  // namespace audio_test
