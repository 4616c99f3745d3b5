// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The two songs of art/: they load as the formats they claim, last long enough, sound
// like music in their key at a sane level, loop, and every header field points where it
// should.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "art/AudioFiles.h"
#include "sound/Fmod.h"
#include "sound/SoundSystem.h"

namespace audio_test {
namespace {

// Checks the two songs in three ways: as libopenmpt plays them, as raw bytes, and through the
// game's sound calls. The Song fixture loads a fresh module for each test and renders it to
// stereo, which Mono folds down for the level and key measurements. The two file tests parse the
// bytes themselves and recompute sizes and offsets from the header fields, so a wrong field shows
// even if a player would tolerate it.
constexpr int kRate = 22050;

struct SongCase {
    const char* file;
    // Compared with the type libopenmpt reports, and also used as the test's name, so it must
    // differ between songs.
    const char* type;
    int channels;
    std::vector<int> scale;  // pitch classes of the key, 0 = C
    // Share of the energy the key holds at least. The drums of the game tune spread
    // more energy off the key than the title tune's soft kit does.
    double inKeyAtLeast;
};

std::ostream& operator<<(std::ostream& out, const SongCase& song) { return out << song.file; }

// Each scale lists eight of the twelve pitch classes, so energy spread evenly would score about
// 0.67; both limits lie above that.
const SongCase kSongs[] = {
    // D minor with the C sharp of its dominant.
    {"korvald_intro.s3m", "s3m", 16, {2, 4, 5, 7, 9, 10, 0, 1}, 0.95},
    // A minor with the G sharp of its dominant.
    {"korvald_game.mod", "mod", 4, {9, 11, 0, 2, 4, 5, 7, 8}, 0.78},
};

class Song : public testing::TestWithParam<SongCase> {
protected:
    void SetUp() override
    {
        bytes = ReadBytes(ArtPath(GetParam().file));
        module = LoadModule(bytes);
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // module without checking it.
        ASSERT_NE(module, nullptr) << GetParam().file << " does not load";
        duration = openmpt_module_get_duration_seconds(module.get());
    }

    // The whole song once, left and right interleaved.
    std::vector<float> RenderStereo()
    {
        // Rewinds first, so the result does not depend on what was played before.
        openmpt_module_set_position_seconds(module.get(), 0.0);
        // Room for one second more than the reported duration, two floats a frame: a 40 s song
        // gets 2 * 41 * 22050 floats. The resize below then drops what was not filled.
        std::vector<float> pcm(2 * static_cast<std::size_t>(duration * kRate + kRate));
        const std::size_t frames = openmpt_module_read_interleaved_float_stereo(
            module.get(), kRate, pcm.size() / 2, pcm.data());
        pcm.resize(2 * frames);
        return pcm;
    }

    static std::vector<float> Mono(const std::vector<float>& stereo)
    {
        std::vector<float> mono(stereo.size() / 2);
        // The mean rather than the sum, so the mono level cannot exceed the louder side.
        for (std::size_t i = 0; i < mono.size(); ++i)
            mono[i] = 0.5f * (stereo[2 * i] + stereo[2 * i + 1]);
        return mono;
    }

    Bytes bytes;
    Module module;
    double duration = 0.0;
};

TEST_P(Song, LoadsAsItsFormatWithoutWarningsAndLastsHalfAMinute)
{
    EXPECT_EQ(Metadata(module.get(), "type"), GetParam().type);
    EXPECT_EQ(openmpt_module_get_num_channels(module.get()), GetParam().channels);
    EXPECT_EQ(Metadata(module.get(), "warnings"), "") << "the loader found something odd";
    EXPECT_GE(duration, 30.0) << "music before the song repeats";
    EXPECT_LE(duration, 300.0);
}

TEST_P(Song, IsAudibleThroughoutAndNeverClips)
{
    const std::vector<float> stereo = RenderStereo();
    ASSERT_GE(stereo.size() / 2, static_cast<std::size_t>(30 * kRate));
    EXPECT_LT(Peak(stereo), 0.9) << "headroom for the effects mixed on top";
    EXPECT_GT(Peak(stereo), 0.2);
    const std::vector<float> mono = Mono(stereo);
    constexpr std::size_t kWindow = 4 * kRate;
    // Steps through windows of four seconds; a remainder shorter than that is not measured.
    for (std::size_t start = 0; start + kWindow <= mono.size(); start += kWindow) {
        EXPECT_GT(RmsDb(mono, start, start + kWindow), -40.0)
            << "near silence from " << start / kRate << " s";
    }
}

TEST_P(Song, StaysInItsKey)
{
    // An instrument tuned wrong, or a note table off by a step, spreads energy onto the
    // pitch classes outside the key.
    const std::vector<double> shares = PitchClassShares(Mono(RenderStereo()), kRate);
    double inKey = 0.0;
    // The shares add up to 1, or to 0 for silence, which then fails the limit too.
    for (int pitchClass : GetParam().scale) inKey += shares[pitchClass];
    EXPECT_GT(inKey, GetParam().inKeyAtLeast);
}

TEST_P(Song, KeepsPlayingWhenItLoops)
{
    // -1 repeats without end. By default libopenmpt plays a song once, and the render below would
    // stop after about a second.
    openmpt_module_set_repeat_count(module.get(), -1);
    openmpt_module_set_position_seconds(module.get(), duration - 1.0);
    const std::vector<float> pcm = RenderMono(module.get(), kRate, 5.0);
    ASSERT_EQ(pcm.size(), static_cast<std::size_t>(5 * kRate)) << "the song stopped at its end";
    // Playback starts one second before the end, so seconds 2 to 5 lie wholly after the jump back.
    EXPECT_GT(RmsDb(pcm, 2 * kRate, 5 * kRate), -40.0) << "silence after the loop point";
}

INSTANTIATE_TEST_SUITE_P(Art, Song, testing::ValuesIn(kSongs),
                         [](const testing::TestParamInfo<SongCase>& info) {
                             return std::string(info.param.type);
                         });

// MOD files store words high byte first, S3M files low byte first. Here 0x03 0x58 gives 856.
unsigned Be16(const Bytes& b, std::size_t at) { return b.at(at) << 8 | b.at(at + 1); }
unsigned Le16(const Bytes& b, std::size_t at) { return b.at(at) | b.at(at + 1) << 8; }
unsigned Le32(const Bytes& b, std::size_t at) { return Le16(b, at) | Le16(b, at + 2) << 16; }

TEST(GameSongFile, HeaderAccountsForEveryByte)
{
    const Bytes mod = ReadBytes(ArtPath("korvald_game.mod"));
    ASSERT_GE(mod.size(), 1084u);
    EXPECT_EQ(std::string(mod.begin() + 1080, mod.begin() + 1084), "M.K.");
    const unsigned songLength = mod[950];
    EXPECT_GE(songLength, 1u);
    EXPECT_LE(songLength, 128u);
    // The format stores no pattern count: it is the highest number in the 128 order slots plus
    // one, including slots past the song length.
    const unsigned patterns = 1 + *std::max_element(mod.begin() + 952, mod.begin() + 952 + 128);

    std::size_t sampleBytes = 0;
    // Indexed by sample number, which starts at 1; entry 0 stays false because 0 means no sample.
    std::array<bool, 32> hasData{};
    for (int i = 0; i < 31; ++i) {
        const std::size_t at = 20 + 30 * i;
        // Lengths and loop points are stored in 16-bit words, hence the doubling to bytes.
        const unsigned length = 2 * Be16(mod, at + 22);
        const unsigned loopStart = 2 * Be16(mod, at + 26);
        const unsigned loopLength = 2 * Be16(mod, at + 28);
        EXPECT_LT(mod[at + 24], 16) << "finetune of sample " << i + 1;
        EXPECT_LE(mod[at + 25], 64) << "volume of sample " << i + 1;
        // A loop of one word, 2 bytes, is how the format says "no loop".
        if (loopLength > 2) {
            EXPECT_LE(loopStart + loopLength, length) << "loop of sample " << i + 1;
        }
        hasData[i + 1] = length > 0;
        sampleBytes += length;
    }
    // A pattern takes 64 rows * 4 channels * 4 bytes = 1024 bytes, and the sample data follows the
    // last one.
    EXPECT_EQ(mod.size(), 1084 + patterns * 1024 + sampleBytes);

    // Three octaves of twelve notes. Halving a period raises the note an octave: 856, 428, 214.
    constexpr std::array<unsigned, 36> kPeriods = {
        856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 340, 320,
        302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};
    for (std::size_t at = 1084; at < 1084 + patterns * 1024; at += 4) {
        // The sample number is split over two bytes. A cell starting 0x13 0x58 0x20 holds sample
        // 0x12 = 18 and period 0x358 = 856.
        const unsigned sample = (mod[at] & 0xF0) | mod[at + 2] >> 4;
        const unsigned period = (mod[at] & 0x0F) << 8 | mod[at + 1];
        if (period != 0) {
            EXPECT_NE(std::find(kPeriods.begin(), kPeriods.end(), period), kPeriods.end())
                << "period " << period << " at byte " << at;
            EXPECT_TRUE(sample != 0 && hasData[sample])
                << "a note without its sample at byte " << at;
        }
    }
}

TEST(TitleSongFile, EveryPointerLandsInsideTheFile)
{
    const Bytes s3m = ReadBytes(ArtPath("korvald_intro.s3m"));
    ASSERT_GE(s3m.size(), 96u);
    EXPECT_EQ(s3m[28], 0x1A);
    EXPECT_EQ(s3m[29], 16);
    EXPECT_EQ(std::string(s3m.begin() + 44, s3m.begin() + 48), "SCRM");
    const unsigned orders = Le16(s3m, 32);
    const unsigned instruments = Le16(s3m, 34);
    const unsigned patterns = Le16(s3m, 36);
    EXPECT_EQ(orders % 2, 0u);
    std::array<bool, 32> enabled{};
    for (int channel = 0; channel < 32; ++channel) enabled[channel] = s3m[64 + channel] < 16;
    for (unsigned i = 0; i < orders; ++i) {
        const unsigned order = s3m.at(96 + i);
        // 254 is a marker the player skips and 255 ends the song; other entries must name an
        // existing pattern.
        EXPECT_TRUE(order < patterns || order >= 254) << "order " << i;
    }
    // One byte per order follows the 96-byte header, then two bytes per instrument pointer, then
    // two per pattern pointer.
    const std::size_t pointers = 96 + orders;
    for (unsigned i = 0; i < instruments; ++i) {
        // Pointers count in units of 16 bytes: 0x20 means byte 512.
        const std::size_t at = 16 * Le16(s3m, pointers + 2 * i);
        // Fatal, because the reads below index into this 80-byte record without a bounds check.
        ASSERT_LE(at + 80, s3m.size()) << "instrument " << i + 1;
        EXPECT_EQ(s3m[at], 1) << "instrument " << i + 1 << " is a sample";
        EXPECT_EQ(std::string(s3m.begin() + at + 76, s3m.begin() + at + 80), "SCRS");
        // A 24-bit pointer whose high byte comes first, on its own: 1 followed by the word 2 gives
        // 0x10002 * 16 = 0x100020.
        const std::size_t data =
            16 * (static_cast<std::size_t>(s3m[at + 13]) << 16 | Le16(s3m, at + 14));
        const unsigned length = Le32(s3m, at + 16);
        const unsigned flags = s3m[at + 31];
        // The length counts samples, and flag 4 marks 16-bit ones, which take two bytes each.
        EXPECT_LE(data + length * (flags & 4 ? 2 : 1), s3m.size())
            << "data of instrument " << i + 1;
        // Flag 1 turns the loop on. Its end is exclusive, so it may equal the length.
        if (flags & 1) {
            EXPECT_LT(Le32(s3m, at + 20), Le32(s3m, at + 24));
            EXPECT_LE(Le32(s3m, at + 24), length) << "loop of instrument " << i + 1;
        }
        EXPECT_LE(s3m[at + 28], 64);
        const unsigned middleC = Le32(s3m, at + 32);
        EXPECT_TRUE(middleC >= 1000 && middleC <= 65535) << "rate of instrument " << i + 1;
    }
    for (unsigned p = 0; p < patterns; ++p) {
        const std::size_t at = 16 * Le16(s3m, pointers + 2 * instruments + 2 * p);
        ASSERT_LE(at + 2, s3m.size());
        // The packed length includes its own two bytes, so it is added to the pattern's start and
        // not to the first entry.
        const std::size_t end = at + Le16(s3m, at);
        ASSERT_LE(end, s3m.size()) << "pattern " << p;
        int rows = 0;
        // Entries vary in size, so the body moves pos by what each one holds. After 0xE3, channel
        // 3 has a note and instrument, a volume, and an effect with its parameter: five more
        // bytes.
        for (std::size_t pos = at + 2; pos < end;) {
            const unsigned what = s3m[pos++];
            if (what == 0) {
                ++rows;
                continue;
            }
            EXPECT_TRUE(enabled[what & 31]) << "pattern " << p << " uses a disabled channel";
            if (what & 0x20) {
                const unsigned note = s3m.at(pos);
                // The high half is the octave and the low half the semitone: 0x49 is semitone 9 of
                // octave 4. 254 cuts the note and 255 leaves it empty.
                EXPECT_TRUE(note >= 254 || ((note & 15) < 12 && (note >> 4) < 8))
                    << "note " << note;
                EXPECT_LE(s3m.at(pos + 1), instruments);
                pos += 2;
            }
            if (what & 0x40) {
                EXPECT_LE(s3m.at(pos), 64);
                ++pos;
            }
            if (what & 0x80) pos += 2;
        }
        // Also catches a wrong entry size, since reading out of step would miscount the zero bytes
        // that end rows.
        EXPECT_EQ(rows, 64) << "pattern " << p;
    }
}

TEST(AudioFiles, LoadThroughTheGamesSoundCalls)
{
    sound::Configure(sound::Output::Silent);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
    for (const char* song : {"korvald_intro.s3m", "korvald_game.mod"}) {
        FMUSIC_MODULE* handle = FMUSIC_LoadSong(ArtPath(song).c_str());
        EXPECT_TRUE(sound::Loaded(handle)) << song;
        // The same lower limit as for libopenmpt's own duration, here measured through the game's
        // sound layer.
        EXPECT_GE(sound::DurationSeconds(handle), 30.0) << song;
    }
    for (const char* sample : {"korvald_missile.wav", "korvald_boom.wav"}) {
        FSOUND_SAMPLE* handle = FSOUND_Sample_Load(-2, ArtPath(sample).c_str(), 0x180000, 0, 0);
        EXPECT_TRUE(sound::Loaded(handle)) << sample;
    }
    sound::Shutdown();
}

}  // namespace
}  // namespace audio_test
