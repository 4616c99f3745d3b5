// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What the mixer makes of the calls: samples on voices over the current song.
#include <gtest/gtest.h>

#include <functional>

#include "sound/MasterBus.h"
#include "sound/SoundSession.h"

using namespace sound_test;

namespace {

// Plays samples and songs through the FSOUND and FMUSIC calls and compares the mixer's output with
// numbers worked out by hand. Sounds are built in memory, loaded as handles, started, and then
// pulled with Mix. Mix(n) takes the next n stereo frames, so left and right of frame i sit at 2 *
// i and 2 * i + 1, and each pull moves the playing sounds on. The order of starts and pulls is
// therefore part of what is tested. Mix gives the whole sums, which may pass 16 bits; the last
// test uses MixOut, whose level stays under the master bus's ceiling.
std::vector<std::int16_t> Constant(std::size_t count, std::int16_t value)
{
    return std::vector<std::int16_t>(count, value);
}

class Samples : public SoundSession {};

TEST_F(Samples, PlayOnceAtTheirOwnRateThenStop)
{
    std::vector<std::int16_t> ramp(100);
    // The ramp runs 1, 11, 21 up to 991. No value is zero, so a dropped frame shows, and
    // neighbours add up to an even number, so the halfway values of the half-rate case are whole.
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<std::int16_t>(10 * i + 1);
    std::vector<std::int16_t> stereo;
    // The right side is the left one negated, so swapped or merged channels cannot pass.
    for (std::int16_t v : ramp) stereo.insert(stereo.end(), {v, static_cast<std::int16_t>(-v)});

    const struct {
        const char* what;
        Bytes wav;
        std::size_t playedFrames;
        // Expected left and right of output frame i, for the frames checked exactly.
        std::function<std::pair<int, int>(std::size_t)> frame;
    } cases[] = {
        {"mono at the mix rate", Wav16(44100, 1, ramp), 100,
         [&](std::size_t i) {
             return std::pair{ramp[i], ramp[i]};
         }},
        {"stereo keeps its sides", Wav16(44100, 2, stereo), 100,
         [&](std::size_t i) {
             return std::pair{ramp[i], -ramp[i]};
         }},
        {"half rate lasts twice as long", Wav16(22050, 1, ramp), 200,
         [&](std::size_t i) {
             // Even frames hit source frames; odd ones fall halfway to the next.
             const int v =
                 i % 2 == 0 || i == 199 ? ramp[i / 2] : (ramp[i / 2] + ramp[i / 2 + 1]) / 2;
             // Frame 1 lies between 1 and 11 and gives 6. Frame 199 has no source frame 100 to
             // move towards, so it repeats ramp[99], 991.
             return std::pair{v, v};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FSOUND_SAMPLE* sample = LoadSample("s.wav", c.wav);
        ASSERT_TRUE(sound::Loaded(sample));
        ASSERT_GE(FSOUND_PlaySound(FSOUND_FREE, sample), 0);
        // Longer than the longest case of 200 frames, so the end is seen and the voice is free
        // again for the next case.
        const auto out = Mix(300);
        for (std::size_t i = 0; i < c.playedFrames; ++i) {
            const auto [left, right] = c.frame(i);
            ASSERT_EQ(out[2 * i], left) << "frame " << i;
            ASSERT_EQ(out[2 * i + 1], right) << "frame " << i;
        }
        EXPECT_TRUE(Silent(out, c.playedFrames));
    }
}

TEST_F(Samples, TwoStartsInOneFramePlayTwiceAndSumPastFullScale)
{
    FSOUND_SAMPLE* quiet = LoadSample("quiet.wav", Wav16(44100, 1, Constant(50, 1000)));
    // A single stereo frame, so Mix(1) takes it whole and both signs are checked.
    FSOUND_SAMPLE* loud = LoadSample("loud.wav", Wav16(44100, 2, {30000, -30000}));
    EXPECT_EQ(FSOUND_PlaySound(-1, quiet), 0);
    EXPECT_EQ(FSOUND_PlaySound(-1, quiet), 1);
    auto out = Mix(60);
    EXPECT_EQ(out[0], 2000);
    EXPECT_EQ(out[2 * 49 + 1], 2000);
    EXPECT_TRUE(Silent(out, 50));

    // The sums are kept whole; bringing them under full scale is the master bus's work.
    FSOUND_PlaySound(-1, loud);
    FSOUND_PlaySound(-1, loud);
    out = Mix(1);
    EXPECT_EQ(out[0], 60000);
    EXPECT_EQ(out[1], -60000);
}

TEST_F(Samples, WithEveryVoiceBusyTheOldestIsTaken)
{
    FSOUND_SAMPLE* longOne = LoadSample("long.wav", Wav16(44100, 1, Constant(100, 100)));
    FSOUND_SAMPLE* shortOne = LoadSample("short.wav", Wav16(44100, 1, Constant(10, 1)));
    // Voices are handed out from 0 upwards; with the short sample on voice 15 all sixteen are
    // busy.
    for (int voice = 0; voice < 15; ++voice) EXPECT_EQ(FSOUND_PlaySound(-1, longOne), voice);
    EXPECT_EQ(FSOUND_PlaySound(-1, shortOne), 15);
    // After 50 frames the 10-frame sample is over, while voices 0 to 14 each have 50 frames left.
    Mix(50);
    // The short sample has ended: its voice is free and is used before any busy one.
    EXPECT_EQ(FSOUND_PlaySound(-1, longOne), 15);
    // The 17th sound takes voice 0, the oldest, and restarts there.
    EXPECT_EQ(FSOUND_PlaySound(-1, longOne), 0);
    // Voice 0 has just been restarted and now counts as new, so voice 1 is the oldest.
    EXPECT_EQ(FSOUND_PlaySound(-1, longOne), 1);
    const auto out = Mix(150);
    // Voices 2 to 14 are halfway through and 15, 0 and 1 are at their start: 13 + 3 voices add 100
    // each.
    EXPECT_EQ(out[0], 16 * 100);
    EXPECT_EQ(out[2 * 49], 16 * 100);  // the first 13 end here
    EXPECT_EQ(out[2 * 50], 3 * 100);   // the three restarted voices play on
    EXPECT_EQ(out[2 * 99], 3 * 100);
    EXPECT_TRUE(Silent(out, 100));
}

TEST_F(Samples, EffectsVolumeScalesEveryVoice)
{
    FSOUND_SAMPLE* sample = LoadSample("s.wav", Wav16(44100, 1, Constant(10, 10000)));
    const struct {
        // The expected values fit min(volume * 1.6, 255) / 255, cut to a whole number: 100 becomes
        // 160, and 10000 * 160 / 255 gives 6274. From 160 up the level is full, and below zero it
        // counts as zero.
        int volume;
        int expected;
    } cases[] = {{255, 10000}, {160, 10000}, {100, 6274}, {50, 3137},
                 {0, 0},       {-5, 0},      {999, 10000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        FSOUND_SetSFXMasterVolume(c.volume);
        FSOUND_PlaySound(-1, sample);
        // Ten frames play the sample right to its end, so nothing of it adds to the next case.
        EXPECT_EQ(Mix(10)[0], c.expected);
    }
}

class Songs : public SoundSession {
protected:
    void SetUp() override
    {
        SoundSession::SetUp();
        longSong = LoadSong("long.mod", TinyMod(false));
        // The same bytes as longSong under another handle, so the tests can tell that a stop goes
        // by handle and not by content.
        otherSong = LoadSong("other.mod", TinyMod(false));
        shortSong = LoadSong("short.mod", TinyMod(true));
        ASSERT_TRUE(sound::Loaded(longSong));
        ASSERT_TRUE(sound::Loaded(shortSong));
    }
    static constexpr int kSecond = 44100;
    FMUSIC_MODULE* longSong = nullptr;
    FMUSIC_MODULE* otherSong = nullptr;
    FMUSIC_MODULE* shortSong = nullptr;
};

TEST_F(Songs, KnowTheirLength)
{
    // A row takes 0.12 s: 64 rows make 7.68 s and four rows 0.48 s.
    EXPECT_NEAR(sound::DurationSeconds(longSong), 7.68, 0.01);
    EXPECT_NEAR(sound::DurationSeconds(shortSong), 0.48, 0.01);
}

TEST_F(Songs, StopSongSilencesOnlyTheSongPlaying)
{
    EXPECT_TRUE(Silent(Mix(kSecond / 10)));
    ASSERT_TRUE(FMUSIC_PlaySong(longSong));
    EXPECT_GT(Peak(Mix(kSecond / 10)), 1000);
    FMUSIC_StopSong(otherSong);  // not playing: nothing happens
    EXPECT_GT(Peak(Mix(kSecond / 10)), 1000);
    FMUSIC_StopSong(longSong);
    EXPECT_TRUE(Silent(Mix(kSecond / 10)));
    FMUSIC_StopSong(longSong);  // twice is harmless
    EXPECT_TRUE(Silent(Mix(kSecond / 10)));
}

TEST_F(Songs, PlayingAnotherSongReplacesTheFirst)
{
    FMUSIC_PlaySong(longSong);
    Mix(kSecond / 10);
    FMUSIC_PlaySong(otherSong);
    FMUSIC_StopSong(longSong);  // no longer the song playing
    EXPECT_GT(Peak(Mix(kSecond / 10)), 1000);
    FMUSIC_StopSong(otherSong);
    EXPECT_TRUE(Silent(Mix(kSecond / 10))) << "the first song went on underneath";
}

TEST_F(Songs, PlaySongStartsFromTheBeginning)
{
    FMUSIC_PlaySong(longSong);
    const auto first = Mix(kSecond / 5);
    // Moves the song on to 1.2 s, well before its end, so only a real rewind can give the first
    // stretch again.
    Mix(kSecond);
    FMUSIC_PlaySong(longSong);
    EXPECT_EQ(Mix(kSecond / 5), first);
}

TEST_F(Songs, PlayOnceOrForever)
{
    FMUSIC_SetLooping(shortSong, false);
    FMUSIC_PlaySong(shortSong);
    auto out = Mix(2 * kSecond);
    EXPECT_GT(Peak(out, 0, kSecond / 4), 1000);
    EXPECT_TRUE(Silent(out, kSecond * 3 / 2)) << "a song that does not loop ends";
    FMUSIC_PlaySong(shortSong);
    EXPECT_GT(Peak(Mix(kSecond / 4)), 1000) << "and can be played again";

    FMUSIC_SetLooping(shortSong, true);
    FMUSIC_PlaySong(shortSong);
    out = Mix(3 * kSecond);
    // Four passes of 0.48 s end at 1.92 s, so sound after two seconds means the song has repeated.
    EXPECT_GT(Peak(out, 2 * kSecond), 1000) << "a looping song goes on";
}

TEST_F(Songs, MasterVolumeScalesTheSong)
{
    const auto peakAt = [&](int volume) {
        FMUSIC_SetMasterVolume(longSong, volume);
        // Starting over for each volume makes the peaks come from the same stretch of music.
        FMUSIC_PlaySong(longSong);
        return Peak(Mix(kSecond / 5));
    };
    const int full = peakAt(256);
    const int half = peakAt(127);
    EXPECT_GT(full, 1000);
    EXPECT_NEAR(static_cast<double>(half) / full, 127.0 / 256, 0.01);
    EXPECT_EQ(peakAt(0), 0);
}

TEST_F(Songs, SamplesMixOverTheSong)
{
    FMUSIC_PlaySong(longSong);
    const auto music = Mix(100);
    FSOUND_SAMPLE* sample = LoadSample("s.wav", Wav16(44100, 1, Constant(100, 5000)));
    FMUSIC_PlaySong(longSong);
    FSOUND_PlaySound(-1, sample);
    const auto both = Mix(100);
    // Mono goes to both sides, so each value, left or right, is the song's plus exactly 5000. The
    // sample lasts just the 100 frames compared.
    for (std::size_t i = 0; i < both.size(); ++i) ASSERT_EQ(both[i], music[i] + 5000) << i;
}

TEST_F(Songs, EveryVoiceAtFullScaleOverTheSongComesOutBelowFullScale)
{
    FMUSIC_SetMasterVolume(longSong, 256);
    FMUSIC_PlaySong(longSong);
    FSOUND_SetSFXMasterVolume(255);
    FSOUND_SAMPLE* loud = LoadSample("loud.wav", Wav16(44100, 1, Constant(kSecond, 32767)));
    for (int voice = 0; voice < 16; ++voice) FSOUND_PlaySound(-1, loud);
    // The voices alone add up to 16 * 32767 = 524272. They last the full second, so the final
    // quarter is still loud when its level is checked.
    const auto out = MixOut(kSecond);
    EXPECT_LE(Peak(out), sound::MasterBus::kCeiling);
    // Once the first blow has passed, the level sits just under the ceiling.
    EXPECT_GT(Peak(out, kSecond * 3 / 4), sound::MasterBus::kCeiling * 9 / 10);
}

}  // namespace
