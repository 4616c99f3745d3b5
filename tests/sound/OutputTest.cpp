// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Where the mix goes: a WAV file 20 ms per frame, an SDL device, or nowhere.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "sound/SoundSession.h"
#include "sound/WavReader.h"

using namespace sound_test;

namespace {

// Runs the sound system through its offline, device and silent outputs and checks what arrives at
// the far end. Configure picks the output before FSOUND_Init, and Shutdown ends the run. Offline,
// each RenderFrame adds one game frame of 20 ms to the WAV file: 44100 / 50 = 882 stereo frames of
// 4 bytes, 3528 bytes in all. With a device, SDL's audio thread pulls the mix while the test keeps
// making calls. When an output cannot be opened, Init still succeeds and the calls go on working.
constexpr std::size_t kFrameBytes = 882 * 4;

// Puts the lowest byte first, as RIFF sizes are stored: E8 03 00 00 reads as 1000. The index is
// not checked, so callers assert the file's size beforehand.
std::uint32_t Le32At(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                                      bytes[at + 3] << 24);
}

// Renders `frames` game frames of a song with a sample over it into `path`.
void RenderGame(const ScratchDir& dir, const std::string& path, int frames)
{
    const std::string song = dir.Write("game.mod", TinyMod(false));
    const std::string boom =
        dir.Write("boom.wav", Wav16(22050, 1, std::vector<std::int16_t>(3000, 4000)));
    sound::Configure(sound::Output::Offline, path);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
    FMUSIC_MODULE* music = FMUSIC_LoadSong(song.c_str());
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, boom.c_str(), 0x180000, 0, 0);
    FMUSIC_SetMasterVolume(music, 127);
    FMUSIC_SetLooping(music, true);
    FMUSIC_PlaySong(music);
    for (int frame = 0; frame < frames; ++frame) {
        // Starts fall on frames 3, 10, 17 and so on, tied to the frame count and not to a clock,
        // which keeps renders repeatable. The sample lasts 3000 / 22050 s, about 6.8 frames, so
        // one has ended before the next begins.
        if (frame % 7 == 3) FSOUND_PlaySound(-1, sample);
        sound::RenderFrame();
    }
    // Ends the run before the caller reads the file, and lets the next render start the system
    // anew.
    sound::Shutdown();
}

TEST(OfflineOutput, WritesTwentyMillisecondsPerFrameIntoAValidWav)
{
    ScratchDir dir;
    const std::string path = dir.Path("out.wav");
    RenderGame(dir, path, 25);

    const Bytes file = ReadBytes(path);
    ASSERT_EQ(file.size(), 44 + 25 * kFrameBytes);
    // The RIFF size at offset 4 leaves out the first 8 bytes; offset 40 holds the size of the
    // sound data alone.
    EXPECT_EQ(Le32At(file, 4), file.size() - 8);
    EXPECT_EQ(Le32At(file, 40), 25 * kFrameBytes);
    std::string error;
    const auto sound = sound::ReadWav(file, error);
    ASSERT_TRUE(sound) << error;
    EXPECT_EQ(sound->sampleRate, 44100);
    EXPECT_EQ(sound->channels, 2);
    EXPECT_EQ(sound->FrameCount(), 25u * 882);
    // The sample reaches 4000 at most and does not overlap itself, so a higher peak needs the song
    // in the mix too.
    EXPECT_GT(Peak(sound->samples), 4000);
}

TEST(OfflineOutput, SameCallsGiveTheSameBytes)
{
    ScratchDir dir;
    RenderGame(dir, dir.Path("first.wav"), 120);
    RenderGame(dir, dir.Path("second.wav"), 120);
    const Bytes first = ReadBytes(dir.Path("first.wav"));
    // Checks the length first, so that two empty files cannot pass as equal.
    EXPECT_EQ(first.size(), 44 + 120 * kFrameBytes);
    EXPECT_TRUE(first == ReadBytes(dir.Path("second.wav")));
}

TEST(OfflineOutput, FileIsAWholeWavOfWhatIsWrittenAtEveryFrame)
{
    ScratchDir dir;
    const std::string path = dir.Path("early.wav");
    sound::Configure(sound::Output::Offline, path);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
    // Counting from 1 makes `frame` the number of frames written once RenderFrame returns.
    for (int frame = 1; frame <= 120; ++frame) {
        sound::RenderFrame();
        if (frame != 1 && frame != 7 && frame != 50 && frame != 51 && frame != 120) continue;
        SCOPED_TRACE(frame);
        // As if the program had been killed here: the header counts every byte of sound
        // the file holds.
        const Bytes file = ReadBytes(path);
        ASSERT_EQ(file.size(), 44 + frame * kFrameBytes);
        EXPECT_EQ(Le32At(file, 40), frame * kFrameBytes);
        EXPECT_EQ(Le32At(file, 4), file.size() - 8);
        std::string error;
        EXPECT_TRUE(sound::ReadWav(file, error)) << error;
    }
    sound::Shutdown();
    // Shutdown adds no sound of its own: the size is the same as after the last frame.
    EXPECT_EQ(ReadBytes(path).size(), 44 + 120 * kFrameBytes);
}

TEST(OfflineOutput, UnwritableFileFallsBackToSilence)
{
    ScratchDir dir;
    sound::Configure(sound::Output::Offline, dir.Path("no/such/folder/out.wav"));
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4)) << "the game runs on without sound";
    const std::string boom = dir.Write("boom.wav", Wav16(44100, 1, {100, 100}));
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, boom.c_str(), 0, 0, 0);
    // A voice is handed out as usual, so the game sees no difference.
    EXPECT_EQ(FSOUND_PlaySound(-1, sample), 0);
    sound::RenderFrame();
    sound::Shutdown();
    // The fallback must not create the missing folders either.
    EXPECT_FALSE(std::filesystem::exists(dir.Path("no")));
}

// Swaps SDL's audio driver for one test.
class AudioDriver {
public:
    // Has to be in place before FSOUND_Init opens the device, so tests create this object first.
    explicit AudioDriver(const char* driver) { ::setenv("SDL_AUDIODRIVER", driver, 1); }
    ~AudioDriver() { ::unsetenv("SDL_AUDIODRIVER"); }
};

TEST(DeviceOutput, PlaysThroughADeviceWhileTheGameCalls)
{
    AudioDriver dummy("dummy");
    ScratchDir dir;
    const std::string song = dir.Write("game.mod", TinyMod(false));
    const std::string boom =
        dir.Write("boom.wav", Wav16(44100, 1, std::vector<std::int16_t>(500, 100)));
    sound::Configure(sound::Output::Device);
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
        FMUSIC_MODULE* music = FMUSIC_LoadSong(song.c_str());
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, boom.c_str(), 0, 0, 0);
        FMUSIC_SetLooping(music, true);
        FMUSIC_PlaySong(music);
        // The audio thread mixes while the game goes on making calls.
        for (int frame = 0; frame < 10; ++frame) {
            // The voice number depends on how far the audio thread has got, so only success is
            // checked.
            EXPECT_GE(FSOUND_PlaySound(-1, sample), 0);
            FMUSIC_SetMasterVolume(music, 64 + frame);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The song loops and would keep the mix from falling silent below.
        FMUSIC_StopSong(music);
        // The device has pulled the short sounds through the mixer: nothing is left.
        bool drained = false;
        // Polls for up to 200 * 10 ms = 2 s and stops at the first silent frame, so a slow machine
        // gets time without every run paying for it.
        for (int wait = 0; wait < 200 && !drained; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::vector<std::int16_t> out(2);
            sound::Mix(out.data(), 1);
            drained = Silent(out);
        }
        EXPECT_TRUE(drained);
        sound::Shutdown();
    }
}

TEST(DeviceOutput, WithoutADeviceTheGameRunsOnSilently)
{
    AudioDriver missing("no_such_driver");
    ScratchDir dir;
    const std::string boom = dir.Write("boom.wav", Wav16(44100, 1, {700, 700}));
    sound::Configure(sound::Output::Device);
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, boom.c_str(), 0, 0, 0);
    EXPECT_EQ(FSOUND_PlaySound(-1, sample), 0);
    // The sound comes out of the master bus as it went in, after its look-ahead.
    const int latency = sound::LatencyFrames();
    // Filled with 1, so a frame that Mix leaves unwritten does not count as silence. The three
    // extra frames hold the two of the sample and one after it.
    std::vector<std::int16_t> out(2 * static_cast<std::size_t>(latency + 3), 1);
    sound::Mix(out.data(), latency + 3);
    EXPECT_TRUE(Silent(out, 0, static_cast<std::size_t>(latency)));
    EXPECT_EQ(std::vector<std::int16_t>(out.end() - 6, out.end()),
              (std::vector<std::int16_t>{700, 700, 700, 700, 0, 0}));
    sound::Shutdown();
}

TEST(SilentOutput, RenderFrameWritesNothing)
{
    ScratchDir dir;
    // A path is given on purpose: the silent output must ignore it.
    sound::Configure(sound::Output::Silent, dir.Path("unused.wav"));
    ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
    sound::RenderFrame();
    sound::Shutdown();
    EXPECT_FALSE(std::filesystem::exists(dir.Path("unused.wav")));
}

}  // namespace
