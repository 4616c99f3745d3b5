// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The sound calls as the game makes them: the cue log, handles that did not load, and
// the life of the system from Init to Shutdown and back.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "sound/CueLog.h"
#include "sound/SoundSession.h"

using namespace sound_test;
using testing::ElementsAre;

namespace {

using Names = std::map<const void*, std::string>;

// A cue as the trace shows it: Name(arg,...) with handles by name, files quoted.
std::string Describe(const sound::Cue& cue, const Names& names)
{
    std::string text = cue.name + "(";
    for (std::size_t i = 0; i < cue.args.size(); ++i) {
        if (i > 0) text += ",";
        // An argument is a number, a string or a handle; the visitor picks the branch by the type
        // held, and what is neither of the first two is looked up as a handle.
        std::visit(
            [&](const auto& arg) {
                using T = std::decay_t<decltype(arg)>;
                if constexpr (std::is_same_v<T, long long>) {
                    text += std::to_string(arg);
                } else if constexpr (std::is_same_v<T, std::string>) {
                    text += "\"" + arg + "\"";
                } else {
                    // The map is keyed by const void*, so song and sample handles share one table.
                    auto it = names.find(arg);
                    // An unlisted handle gets fixed text and not its address, which would differ
                    // from run to run.
                    text += it != names.end() ? it->second : "unknown handle";
                }
            },
            cue.args[i]);
    }
    return text + ")";
}

// Without names, handles come out as "unknown handle", which is enough for cues that carry only
// numbers or strings.
std::vector<std::string> Describe(const std::vector<sound::Cue>& cues, const Names& names = {})
{
    std::vector<std::string> lines;
    for (const auto& cue : cues) lines.push_back(Describe(cue, names));
    return lines;
}

TEST(SoundCalls, LogsEveryCallInOrderWithItsArguments)
{
    ScratchDir dir;
    const std::string songPath = dir.Write("game.mod", TinyMod(false));
    const std::string samplePath = dir.Write("boom.wav", Wav16(44100, 1, {1000, 1000}));
    // Only the RIFF tag with nothing behind it, so the load fails but still gives a handle to make
    // calls on.
    const std::string brokenPath = dir.Write("missile.wav", Bytes{'R', 'I', 'F', 'F'});
    sound::Configure(sound::Output::Silent);

    FSOUND_SetBufferSize(100);
    FSOUND_Init(44100, 16, 4);
    FMUSIC_MODULE* game = FMUSIC_LoadSong(songPath.c_str());
    FMUSIC_MODULE* intro = FMUSIC_LoadSong("art/not_there.s3m");
    FSOUND_SAMPLE* boom = FSOUND_Sample_Load(-2, samplePath.c_str(), 0x180000, 0, 0);
    FSOUND_SAMPLE* missile = FSOUND_Sample_Load(-2, brokenPath.c_str(), 0x180000, 0, 0);
    FSOUND_Sample_SetMode(boom, 1);
    FSOUND_Sample_SetMode(missile, 1);
    FSOUND_SetSFXMasterVolume(100);
    FMUSIC_StopSong(intro);
    FMUSIC_SetMasterVolume(game, 127);
    FMUSIC_SetLooping(game, true);
    FMUSIC_PlaySong(game);
    FSOUND_PlaySound(-1, missile);
    FSOUND_PlaySound(-1, boom);
    FSOUND_PlaySound(-1, boom);
    FMUSIC_SetLooping(intro, false);
    FMUSIC_StopSong(game);

    // Built after the calls, since the handles exist only then. Even the two that did not load
    // need distinct addresses, or their cues could not be told apart.
    const Names names = {
        {game, "GameSong"}, {intro, "IntroSong"}, {boom, "BoomSample"}, {missile, "MissileSample"}};
    // 1572864 is 0x180000 in decimal, and booleans show as 1 or 0. FSOUND_PlaySound's cue holds
    // the sample alone, without the channel argument of -1.
    EXPECT_THAT(
        Describe(sound::TakeCues(), names),
        ElementsAre("FSOUND_SetBufferSize(100)", "FSOUND_Init(44100,16,4)",
                    "FMUSIC_LoadSong(\"" + songPath + "\")",
                    "FMUSIC_LoadSong(\"art/not_there.s3m\")",
                    "FSOUND_Sample_Load(-2,\"" + samplePath + "\",1572864,0,0)",
                    "FSOUND_Sample_Load(-2,\"" + brokenPath + "\",1572864,0,0)",
                    "FSOUND_Sample_SetMode(BoomSample,1)", "FSOUND_Sample_SetMode(MissileSample,1)",
                    "FSOUND_SetSFXMasterVolume(100)", "FMUSIC_StopSong(IntroSong)",
                    "FMUSIC_SetMasterVolume(GameSong,127)", "FMUSIC_SetLooping(GameSong,1)",
                    "FMUSIC_PlaySong(GameSong)", "FSOUND_PlaySound(MissileSample)",
                    "FSOUND_PlaySound(BoomSample)", "FSOUND_PlaySound(BoomSample)",
                    "FMUSIC_SetLooping(IntroSong,0)", "FMUSIC_StopSong(GameSong)"));
    // Taking the cues empties the log, so the next take holds just what was called since.
    EXPECT_TRUE(sound::TakeCues().empty());

    // Null handles are logged too, and nothing happens.
    FMUSIC_PlaySong(nullptr);
    EXPECT_EQ(FSOUND_PlaySound(-1, nullptr), -1);
    const auto cues = sound::TakeCues();
    // Must stop the test on a wrong count, as the next lines index both cues.
    ASSERT_EQ(cues.size(), 2u);
    // std::get asks for the exact type: a null song is still logged as a song handle, and any
    // other kind would throw.
    EXPECT_EQ(std::get<const FMUSIC_MODULE*>(cues[0].args.at(0)), nullptr);
    EXPECT_EQ(std::get<const FSOUND_SAMPLE*>(cues[1].args.at(0)), nullptr);
    sound::Shutdown();
}

TEST(CueLog, DropsTheOldestWhenFull)
{
    sound::CueLog log(3);
    // Five cues into room for three: 1 and 2 fall out, and the rest keep their order.
    for (long long i = 1; i <= 5; ++i) log.Add({"FSOUND_SetSFXMasterVolume", {i}});
    EXPECT_THAT(Describe(log.Take()),
                ElementsAre("FSOUND_SetSFXMasterVolume(3)", "FSOUND_SetSFXMasterVolume(4)",
                            "FSOUND_SetSFXMasterVolume(5)"));
    EXPECT_TRUE(log.Take().empty());
}

TEST(SoundCalls, LogIsCappedWhenNobodyTakesIt)
{
    sound::Configure(sound::Output::Silent);
    // Calls count from 0 to 100009. With the oldest ten dropped, 10 is the first value left, which
    // makes 100000 cues. The system has not been started, and the calls are logged all the same.
    for (int i = 0; i < 100'010; ++i) FSOUND_SetSFXMasterVolume(i);
    const auto cues = sound::TakeCues();
    ASSERT_EQ(cues.size(), sound::CueLog::kDefaultCapacity);
    EXPECT_EQ(std::get<long long>(cues.front().args[0]), 10);
    EXPECT_EQ(std::get<long long>(cues.back().args[0]), 100'009);
    sound::Shutdown();
}

// A song or sample that cannot be loaded is still a handle; every call on it is harmless.
class UnloadedHandles : public SoundSession {};

TEST_F(UnloadedHandles, SongsThatDoNotLoadPlayNothing)
{
    // The fixed seed gives the same noise in each run, so a failure can be repeated.
    std::mt19937 random(3);
    Bytes noise(4096);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    // A folder with a song's name: the path exists but there is no file to read.
    std::filesystem::create_directories(dir.Path("folder.mod"));
    const std::string huge = dir.Write("huge.s3m", {});
    // One byte over 64 MiB. The file is written empty first because resize_file needs an existing
    // one; it then extends it with zeros.
    std::filesystem::resize_file(huge, (64u << 20) + 1);
    Bytes cutMod = TinyMod(false);
    // Ends before offset 1080, where a ProTracker file has its format tag, so even the header is
    // incomplete.
    cutMod.resize(1000);

    const std::string paths[] = {
        dir.Path("missing.s3m"),
        dir.Write("text.s3m", Bytes{'n', 'o', 't', ' ', 'm', 'u', 's', 'i', 'c'}),
        dir.Write("noise.mod", noise),
        dir.Write("empty.mod", {}),
        dir.Write("cut.mod", cutMod),
        dir.Path("folder.mod"),
        huge,
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        FMUSIC_MODULE* song = FMUSIC_LoadSong(path.c_str());
        // A failed load is told by Loaded and not by a null handle, so the game can pass the
        // handle on unchecked.
        ASSERT_NE(song, nullptr);
        EXPECT_FALSE(sound::Loaded(song));
        EXPECT_EQ(sound::DurationSeconds(song), 0.0);
        EXPECT_FALSE(FMUSIC_SetMasterVolume(song, 127));
        EXPECT_FALSE(FMUSIC_SetLooping(song, true));
        EXPECT_FALSE(FMUSIC_PlaySong(song));
        EXPECT_TRUE(Silent(Mix(2000)));
        EXPECT_FALSE(FMUSIC_StopSong(song));
    }
    // Each path logs five cues: the load, volume, looping, play and stop. Loaded, DurationSeconds
    // and Mix log nothing, and neither may anything be left from the fixture's set-up: 7 * 5 = 35.
    EXPECT_EQ(sound::TakeCues().size(), std::size(paths) * 5);
}

TEST_F(UnloadedHandles, SamplesThatDoNotLoadPlayNothing)
{
    // A missing file, bytes without a RIFF header, and a valid song under a .wav name: the content
    // decides, not the ending.
    const std::string paths[] = {
        dir.Path("missing.wav"),
        dir.Write("garbage.wav", Bytes(300, 0xAB)),
        dir.Write("song.wav", TinyMod(true)),
    };
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, path.c_str(), 0x180000, 0, 0);
        ASSERT_NE(sample, nullptr);
        EXPECT_FALSE(sound::Loaded(sample));
        EXPECT_FALSE(FSOUND_Sample_SetMode(sample, FSOUND_LOOP_OFF));
        EXPECT_EQ(FSOUND_PlaySound(FSOUND_FREE, sample), -1);
        EXPECT_TRUE(Silent(Mix(500)));
    }
}

class SampleLoading : public SoundSession {};

TEST_F(SampleLoading, OffsetAndLengthPickThePartOfTheFileToRead)
{
    // Six filler bytes put the WAV data at offset 6, so reading from the start of the file finds
    // no header.
    Bytes padded(6, 0xEE);
    const Bytes wav = Wav16(44100, 1, {500, 500});
    padded.insert(padded.end(), wav.begin(), wav.end());
    const std::string path = dir.Write("padded.bin", padded);
    const int size = static_cast<int>(padded.size());

    const struct {
        // Length 0 reads to the end of the file. 20 bytes from offset 6 cut the WAV off within its
        // header, while -1 and size + 1 lie outside the file.
        int offset, length;
        bool loads;
    } cases[] = {{6, 0, true},   {6, size - 6, true}, {0, 0, false},
                 {6, 20, false}, {-1, 0, false},      {size + 1, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset << "," << c.length);
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, path.c_str(), 0, c.offset, c.length);
        EXPECT_EQ(sound::Loaded(sample), c.loads);
    }
}

TEST(SoundCalls, BeforeInitEveryCallIsLoggedAndHarmless)
{
    ScratchDir dir;
    const std::string songPath = dir.Write("intro.mod", TinyMod(false));
    const std::string samplePath = dir.Write("boom.wav", Wav16(44100, 1, {1000}));
    sound::Configure(sound::Output::Silent);

    FMUSIC_MODULE* song = FMUSIC_LoadSong(songPath.c_str());
    FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, samplePath.c_str(), 0, 0, 0);
    ASSERT_NE(song, nullptr);
    ASSERT_NE(sample, nullptr);
    // The song has a handle, but nothing can play before Init, so the call reports failure.
    EXPECT_FALSE(FMUSIC_PlaySong(song));
    EXPECT_EQ(FSOUND_PlaySound(-1, sample), -1);
    EXPECT_FALSE(FSOUND_SetSFXMasterVolume(255));
    // Filled with 7 to prove that Mix writes silence itself even when the system is not running.
    std::vector<std::int16_t> out(200, 7);
    sound::Mix(out.data(), 100);
    EXPECT_TRUE(Silent(out));
    sound::RenderFrame();
    // Two loads, one song start, one sample start and one volume change. Configure, Mix and
    // RenderFrame are not logged.
    EXPECT_EQ(sound::TakeCues().size(), 5u);
    // Shutdown is also allowed when Init was never called.
    sound::Shutdown();
}

TEST(SoundCalls, CanStartAgainAfterShutdown)
{
    ScratchDir dir;
    const std::string samplePath = dir.Write("boom.wav", Wav16(44100, 1, {1000, 1000}));
    sound::Configure(sound::Output::Silent);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
        // The refused second Init must leave the running system as it was; the sample below still
        // loads and plays.
        EXPECT_FALSE(FSOUND_Init(44100, 16, 4)) << "already running";
        FSOUND_SAMPLE* sample = FSOUND_Sample_Load(-2, samplePath.c_str(), 0, 0, 0);
        // Voice 0 in each run shows that no voice stayed busy from the run before.
        EXPECT_EQ(FSOUND_PlaySound(-1, sample), 0);
        // Each new start begins with an empty master bus: the same delay, nothing left over.
        const int latency = sound::LatencyFrames();
        // Room for the delay plus exactly the sample's two frames, whose four values are then the
        // last in the buffer.
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(latency + 2));
        sound::Mix(out.data(), latency + 2);
        EXPECT_TRUE(Silent(out, 0, static_cast<std::size_t>(latency)));
        EXPECT_EQ(std::vector<std::int16_t>(out.end() - 4, out.end()),
                  (std::vector<std::int16_t>{1000, 1000, 1000, 1000}));
        sound::Shutdown();
        // Shutdown also drops the cues of this run, which nobody has taken.
        EXPECT_TRUE(sound::TakeCues().empty());
        // Loaded has to answer for a handle whose sample is already gone, so an old handle kept by
        // the game reads as not loaded.
        EXPECT_FALSE(sound::Loaded(sample)) << "freed with the system";
    }
}

TEST(SoundCalls, InitRefusesImpossibleSettings)
{
    sound::Configure(sound::Output::Silent);
    // In turn a rate of zero, no channels at all and a rate far too high. A refusal must leave
    // nothing half started, as the last Init here has to succeed.
    EXPECT_FALSE(FSOUND_Init(0, 16, 4));
    EXPECT_FALSE(FSOUND_Init(44100, 0, 4));
    EXPECT_FALSE(FSOUND_Init(10'000'000, 16, 4));
    EXPECT_TRUE(FSOUND_Init(22050, 500, 4)) << "channels are capped, not refused";
    sound::Shutdown();
}

}  // namespace
