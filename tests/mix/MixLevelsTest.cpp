// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// What a player hears: whole games rendered with --audio-out and measured as broadcasters
// measure loudness (EBU R128). The mix never reaches full scale, sits at the loudness it
// is meant to, and keeps the music audible under the effects while a lone shot still
// stands out over the music.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "CueReplay.h"
#include "Levels.h"
#include "io/FileReader.h"
#include "sound/WavReader.h"
#include "support/GameRun.h"

namespace {

using mixmeter::Stem;

// The targets, in LUFS and LU. A busy minute of play is loud but not crushed; the title
// music sits where the game's music does; in play the effects lead the music without
// burying it; a true peak stays a decibel under full scale.
constexpr double kPlayLufs = -16.0;
constexpr double kTitleLufs = -22.0;
constexpr double kLoudnessTolerance = 2.0;
constexpr double kEffectsOverMusicLeast = 2.0;
constexpr double kEffectsOverMusicMost = 7.0;
constexpr double kTruePeakMost = -1.0;
// A shot or an explosion on its own, over the music around it (loudest 400 ms of each):
// even over the loudest bars of the game's song.
constexpr double kLoneSoundOverMusicLeast = 0.5;

constexpr int kRate = 44100;
constexpr std::size_t kFramesPerGameFrame = kRate / 50;

struct RenderedGame {
    std::vector<std::int16_t> wav;  // as --audio-out wrote it
    mixmeter::FrameCues cues;       // the Sounds lists of the trace
};

// Runs the game headless with `args`, rendering its sound and writing its trace.
std::optional<RenderedGame> Render(const std::vector<std::string>& args)
{
    GameDir dir;
    std::vector<std::string> all = {"--headless", "--audio-out", "game.wav", "--trace",
                                    "trace.jsonl"};
    all.insert(all.end(), args.begin(), args.end());
    const GameResult run = RunRaw(dir, all);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    io::ReadFailure failure;
    const auto bytes = io::ReadWholeFile((dir / "game.wav").string(), std::size_t{1} << 30, failure);
    std::string error = failure.message;
    const auto pcm = bytes ? sound::ReadWav(*bytes, error) : std::nullopt;
    const auto cues = mixmeter::ReadTraceCues(dir.Read("trace.jsonl"), error);
    if (!pcm || !cues) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    EXPECT_EQ(pcm->sampleRate, kRate);
    EXPECT_EQ(pcm->channels, 2);
    return RenderedGame{pcm->samples, *cues};
}

mixmeter::Render Replay(const mixmeter::FrameCues& cues, Stem stem)
{
    std::string error;
    auto render = mixmeter::Replay(cues, KORVALD_BUILD_DIR "/art", stem, error);
    if (!render) throw std::runtime_error(error);
    return std::move(*render);
}

class MixLevels : public testing::TestWithParam<int> {};

TEST_P(MixLevels, ABusyGameNeverReachesFullScaleAndKeepsMusicAndEffectsInBalance)
{
    const auto game =
        Render({"--autoplay", "--seed", std::to_string(GetParam()), "--frames", "3000"});
    ASSERT_TRUE(game);
    ASSERT_EQ(game->wav.size(), 2 * 3000 * kFramesPerGameFrame);

    const mixmeter::Levels whole = mixmeter::Measure(game->wav, kRate);
    EXPECT_EQ(whole.fullScaleSamples, 0u) << "in " << whole.secondsWithFullScale << " seconds";
    EXPECT_LE(whole.truePeakDbtp, kTruePeakMost);

    // The same calls played again give the very same sound; then the music and the
    // effects alone, measured while the game is played.
    const mixmeter::Render mix = Replay(game->cues, Stem::Mix);
    ASSERT_EQ(mix.stereo, game->wav) << "the replay is not what the game rendered";
    ASSERT_GT(mix.PlayOnly().size(), 2u * 40 * kRate) << "the pilot played too little";
    const double play = mixmeter::Measure(mix.PlayOnly(), kRate).integratedLufs;
    const double music =
        mixmeter::Measure(Replay(game->cues, Stem::Music).PlayOnly(), kRate).integratedLufs;
    const double effects =
        mixmeter::Measure(Replay(game->cues, Stem::Effects).PlayOnly(), kRate).integratedLufs;
    EXPECT_NEAR(play, kPlayLufs, kLoudnessTolerance);
    EXPECT_GE(effects - music, kEffectsOverMusicLeast)
        << "effects " << effects << ", music " << music;
    EXPECT_LE(effects - music, kEffectsOverMusicMost)
        << "effects " << effects << ", music " << music;
}

INSTANTIATE_TEST_SUITE_P(Seeds, MixLevels, testing::Values(3, 5));

TEST(TitleMusic, SitsAtItsLoudnessUnderFullScale)
{
    const auto title = Render({"--frames", "3000", "--seed", "1"});
    ASSERT_TRUE(title);
    const mixmeter::Levels levels = mixmeter::Measure(title->wav, kRate);
    EXPECT_NEAR(levels.integratedLufs, kTitleLufs, kLoudnessTolerance);
    EXPECT_LE(levels.truePeakDbtp, kTruePeakMost);
}

// From the title into a game and a shot every two seconds, through the whole of the game's
// song: each sound that has a second to itself stands out over the music, and the master
// bus leaves it alone (the mix is the music plus the effects, sample for sample: nothing
// is turned down, nothing pumps).
TEST(LoneSounds, StandOutOverTheMusicWithoutTouchingIt)
{
    std::string script = "80 space down\n81 space up\n";  // the title's SPACE starts a game
    for (int frame = 200; frame <= 2600; frame += 100) {
        script +=
            std::to_string(frame) + " space down\n" + std::to_string(frame + 1) + " space up\n";
    }
    GameDir dir;
    dir.Write("script.txt", script);
    const GameResult run = RunRaw(dir, {"--headless", "--seed", "1", "--input", "script.txt",
                                        "--frames", "2800", "--trace", "trace.jsonl"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string error;
    const auto cues = mixmeter::ReadTraceCues(dir.Read("trace.jsonl"), error);
    ASSERT_TRUE(cues) << error;

    const mixmeter::Render mix = Replay(*cues, Stem::Mix);
    const mixmeter::Render music = Replay(*cues, Stem::Music);
    const mixmeter::Render effects = Replay(*cues, Stem::Effects);
    const auto isEffect = [](const std::string& cue) {
        return cue.starts_with("FSOUND_PlaySound");
    };
    int checked = 0;
    for (std::size_t frame = 1; frame < cues->size(); ++frame) {
        const auto& calls = (*cues)[frame];
        if (calls.size() != 1 || !isEffect(calls[0])) continue;
        // Alone: no other sound starts from half a second before to a second after.
        bool alone = frame + 50 < cues->size();
        for (std::size_t other = frame - std::min<std::size_t>(frame, 25);
             alone && other <= frame + 50; ++other) {
            alone = other == frame || std::ranges::none_of((*cues)[other], isEffect);
        }
        if (!alone) continue;
        SCOPED_TRACE(testing::Message() << calls[0] << " in frame " << frame);
        // The call's frame is mixed right after it: its sound starts in that frame's 20 ms.
        const std::size_t begin = 2 * (frame - 1) * kFramesPerGameFrame;
        const std::size_t end = begin + 2 * kRate;
        const auto window = [&](const mixmeter::Render& render) {
            return std::span(render.stereo).subspan(begin, end - begin);
        };
        const double over = mixmeter::MaxMomentaryLufs(window(effects), kRate) -
                            mixmeter::MaxMomentaryLufs(window(music), kRate);
        EXPECT_GE(over, kLoneSoundOverMusicLeast);
        for (std::size_t i = begin; i < end; ++i) {
            ASSERT_EQ(mix.stereo[i], music.stereo[i] + effects.stereo[i]) << "sample " << i;
        }
        ++checked;
    }
    EXPECT_GE(checked, 10) << "too few lone sounds to judge";
}

}  // namespace
