// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The player's own settings: music and effects switched off apart (the game still calls
// for every sound; only what is heard changes), and the settings file beside the high
// score, which reads as the defaults whenever it is missing, junk or someone else's.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "app/Preferences.h"
#include "sound/WavReader.h"
#include "support/GameRun.h"
#include "support/Scripts.h"
#include "vcl/IniText.h"

namespace {

// Decodes a WAV file the game wrote. A file that cannot be decoded fails the test but does not
// stop it: the caller gets an empty vector and goes on. The view given to ReadWav points into
// bytes, which therefore has to stay alive through the call.
std::vector<int16_t> Samples(const GameDir& dir, const std::string& name)
{
    const std::string bytes = dir.Read(name);
    std::string error;
    const auto wav =
        sound::ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error);
    EXPECT_TRUE(wav) << name << ": " << error;
    return wav ? wav->samples : std::vector<int16_t>{};
}

// True for an empty vector as well, so silence alone does not prove that there was any sound data.
bool AllZero(const std::vector<int16_t>& samples)
{
    return std::ranges::all_of(samples, [](int16_t s) { return s == 0; });
}

// Plays one script four times, with music and effects each on or off, and compares both the traces
// and the written audio. The switches may change only the samples, so every trace must equal that
// of the first run.
TEST(SoundSwitches, OnlyWhatIsHeardChanges)
{
    // The title's song, a game with its song, shots and hits.
    std::string script = "seed 3\n" + Tap(20);
    for (int frame = 30; frame < 300; frame += 4) script += Tap(frame);
    // The order matters: heard is filled in the same order and is read by index below.
    const struct {
        const char* name;
        std::vector<std::string> args;
    } runs[] = {{"both", {}},
                {"effects only", {"--no-music"}},
                {"music only", {"--no-sfx"}},
                {"neither", {"--no-music", "--no-sfx"}}};
    std::vector<std::vector<int16_t>> heard;
    std::string firstTrace;
    for (const auto& run : runs) {
        SCOPED_TRACE(run.name);
        GameDir dir;
        std::vector<std::string> args = {"--frames", "330", "--audio-out", "sound.wav"};
        args.insert(args.end(), run.args.begin(), run.args.end());
        const GameResult result = RunGame(dir, script, args);
        ASSERT_EQ(result.exitCode, 0) << result.output;
        // The first run, with both switched on, sets the trace that the others are held to.
        if (firstTrace.empty()) firstTrace = result.traceText;
        EXPECT_TRUE(result.traceText == firstTrace) << "the sound calls and frames are the same";
        heard.push_back(Samples(dir, "sound.wav"));
        EXPECT_EQ(dir.Read("KorvaldPrefs.ini"), "") << "a switch for one run is not kept";
    }
    const auto& both = heard[0];
    const auto& effects = heard[1];
    const auto& music = heard[2];
    // These stop the test when lengths differ, because the loop below indexes all three vectors by
    // the length of the full mix.
    ASSERT_EQ(effects.size(), both.size());
    ASSERT_EQ(music.size(), both.size());
    EXPECT_FALSE(AllZero(effects));
    EXPECT_FALSE(AllZero(music));
    // Each half must differ from the full mix, which shows that the other half really is heard in
    // it.
    EXPECT_NE(effects, both);
    EXPECT_NE(music, both);
    EXPECT_TRUE(AllZero(heard[3]));
    // The mix is the sum of its two halves, sample for sample.
    size_t differ = 0;
    for (size_t i = 0; i < both.size(); ++i) {
        // The two samples are added as int, so the sum cannot wrap before it is clamped: 30000 +
        // 10000 gives 40000 and then 32767, as a saturating mixer would.
        const int sum = std::clamp(effects[i] + music[i], -32768, 32767);
        // Counting keeps a broken mix to one failure instead of one for each sample.
        differ += sum != both[i];
    }
    EXPECT_EQ(differ, 0u);
}

// GoogleTest builds a new fixture for each test, so every test starts with its own folder and no
// settings file in it.
class PreferencesFile : public ::testing::Test {
protected:
    std::string Path() const { return (dir_ / "KorvaldPrefs.ini").string(); }
    void Write(const std::string& text) const { dir_.Write("KorvaldPrefs.ini", text); }

    GameDir dir_{false};
};

// Each text must leave every setting at its default. The long one puts values just outside what is
// accepted, such as volumes of 101 and -1, beside words where numbers belong and a number too
// large for 32 bits.
TEST_F(PreferencesFile, MissingJunkOrForeignReadsAsTheDefaults)
{
    const Preferences defaults;
    EXPECT_EQ(LoadPreferences(Path()), defaults) << "no file";
    for (const char* text : {
             "", "\x01\x02\xff junk \n=\n[",
             "[Settings]\nHi=500\nFullScreen=0\nMusic=0\n",  // someone else's section
             "[Player]\nFullScreen=2\nWindowWidth=-5\nWindowHeight=abc\nScaling=7\n"
             "Music=yes\nMusicVolume=101\nEffects=-1\nEffectsVolume=99999999999\n",
             "[Player]\nWindowWidth=1000\n",  // a size needs both sides
         }) {
        Write(text);
        EXPECT_EQ(LoadPreferences(Path()), defaults) << text;
    }
}

// Reads a file with mixed good, bad and absent keys, then saves over it and reads it again. Blanks
// around keys and values are dropped on reading, while a save must leave alone whatever it has no
// reason to change.
TEST_F(PreferencesFile, KeyByKeyAndBackAgain)
{
    Write(
        "; mine\n[Other]\nKeep=1\n[Player]\nMusic=0\nMusicVolume=40\nScaling=junk\n"
        "ScoreServer = http://scores.example:8080/ \nPlayerName= Ann Lee\n");
    Preferences read = LoadPreferences(Path());
    EXPECT_EQ(read.scoreServer, "http://scores.example:8080/");
    EXPECT_EQ(read.playerName, "Ann Lee");
    EXPECT_FALSE(read.sound.music);
    EXPECT_EQ(read.sound.musicVolume, 40);
    EXPECT_EQ(read.display.scaling, cdx::Scaling::Auto) << "a junk key alone falls back";
    // Effects has no line in the file, so it keeps its default.
    EXPECT_TRUE(read.sound.effects);

    // Starting from what was read keeps the server and the player's name as they were, so the save
    // has no new value for those lines.
    Preferences changed = read;
    changed.display = {false, 1024, 768, cdx::Scaling::Smooth};
    // Volumes 0 and 100 are the ends of the accepted range and must survive the round trip.
    changed.sound = {true, 0, false, 100};
    ASSERT_EQ(SavePreferences(Path(), changed), "");
    EXPECT_EQ(LoadPreferences(Path()), changed);
    const std::string text = dir_.Read("KorvaldPrefs.ini");
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the player's comment and the foreign section, byte for byte.
    EXPECT_EQ(text.rfind("; mine\n[Other]\nKeep=1\n[Player]\n", 0), 0u) << text;
    EXPECT_NE(text.find("PlayerName= Ann Lee\n"), std::string::npos) << "kept as written";
}

TEST_F(PreferencesFile, AFailedSaveSaysWhyAndLeavesTheFileAlone)
{
    // A directory in the file's place makes the write fail whatever rights the test runs with.
    std::filesystem::create_directory(dir_ / "KorvaldPrefs.ini");
    const std::string error = SavePreferences(Path(), Preferences{});
    EXPECT_NE(error.find("KorvaldPrefs.ini"), std::string::npos) << error;
    EXPECT_TRUE(std::filesystem::is_directory(dir_ / "KorvaldPrefs.ini"));
}

// Two windows in one folder: each run writes back only what it changed, over what the
// file holds at the moment of its save, so both players' changes survive.
TEST_F(PreferencesFile, TwoGamesInOneFolderKeepEachOthersChanges)
{
    Write("[Player]\nMusic=1\nEffects=1\nWindowWidth=800\nWindowHeight=600\n");
    // Both games read the file before either saves, so each holds values that the other is about
    // to make stale.
    const Preferences first = LoadPreferences(Path());
    const Preferences second = LoadPreferences(Path());

    Preferences firstKept = first;  // presses M and makes the window wider
    firstKept.sound.music = false;
    firstKept.display.windowWidth = 1000;
    Preferences secondKept = second;  // presses N and makes the window taller
    secondKept.sound.effects = false;
    secondKept.display.windowHeight = 700;

    ASSERT_EQ(SavePreferenceChanges(Path(), first, firstKept), "");
    // The second game changed only the height, but width and height are written as a pair: its 800
    // by 700 replaces the first game's 1000 by 600. Music is not among its changes, so the 0
    // already in the file stays.
    ASSERT_EQ(SavePreferenceChanges(Path(), second, secondKept), "");
    const Preferences now = LoadPreferences(Path());
    EXPECT_FALSE(now.sound.music) << "the first game's M survives the second's save";
    EXPECT_FALSE(now.sound.effects);
    EXPECT_EQ(now.display.windowWidth, 800) << "the size is one choice: the last one made";
    EXPECT_EQ(now.display.windowHeight, 700);

    const std::string before = dir_.Read("KorvaldPrefs.ini");
    // None of these four keys was in the starting text, so a save must have added them. The
    // leading line break ties each match to the start of a line.
    for (const char* filledIn :
         {"\nFullScreen=", "\nScaling=", "\nMusicVolume=", "\nEffectsVolume="}) {
        EXPECT_NE(before.find(filledIn), std::string::npos) << "the file holds every setting";
    }
    EXPECT_EQ(SavePreferenceChanges(Path(), now, now), "");
    EXPECT_EQ(dir_.Read("KorvaldPrefs.ini"), before) << "nothing changed, nothing written";
}

// Near the size limit a save is all or nothing: never some settings and not the rest.
TEST_F(PreferencesFile, ASaveThatDoesNotFitWritesNothing)
{
    const std::string head = "[Other]\nKeep=1\n";
    // The head, the filler and the line break come to 79 bytes less than the limit. That is room
    // for the section name and a few settings but not for all of them, so a save that wrote line
    // by line would leave a partial set behind.
    const std::string old = head + std::string(ini::kMaxReadBytes - head.size() - 80, '#') + "\n";
    Write(old);
    Preferences changed;
    changed.display = {true, 1024, 768, cdx::Scaling::Smooth};
    const std::string error = SavePreferences(Path(), changed);
    EXPECT_NE(error.find("KorvaldPrefs.ini"), std::string::npos) << error;
    EXPECT_EQ(dir_.Read("KorvaldPrefs.ini"), old);
}

// Plays the same script in two folders that differ only in the settings file, from the start of a
// game through a shot to leaving with ESCAPE. The traces and the high score files must match, and
// the settings must come out byte for byte as they went in.
TEST(PlayerSettings, NeitherTheHighScoreNorAHeadlessGameSeesThem)
{
    const std::string script = "seed 9\n" + Tap(10) + Tap(40) + "200 escape down\n201 escape up\n";
    GameDir plain;
    plain.Write("Korvald.ini", "[Settings]\nHi=1234\n");
    const GameResult reference = RunGame(plain, script, {"--frames", "260"});
    ASSERT_EQ(reference.exitCode, 0) << reference.output;

    GameDir withSettings;
    withSettings.Write("Korvald.ini", "[Settings]\nHi=1234\n");
    const std::string settings =
        "[Player]\nFullScreen=0\nWindowWidth=900\nWindowHeight=700\nMusic=0\nEffects=0\n";
    withSettings.Write("KorvaldPrefs.ini", settings);
    const GameResult run = RunGame(withSettings, script, {"--frames", "260"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(run.traceText == reference.traceText);
    // Frame 0 comes before any play, so this value can only have been read from Korvald.ini.
    EXPECT_EQ(run.Frame(0)["HighScore"].Int(), 1234);
    EXPECT_EQ(withSettings.Read("Korvald.ini"), plain.Read("Korvald.ini"));
    EXPECT_EQ(withSettings.Read("KorvaldPrefs.ini"), settings);
}

}  // namespace
