// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// When the game's own files let it down (an asset or an input script missing, cut short,
// junk, or no file at all): a clear message, the right exit code, no crash, no sanitizer
// report, and the old high score never lost.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>

#include "FaultFixture.h"
#include "game/ArtFiles.h"
#include "sound/WavReader.h"
#include "support/Files.h"

namespace fs = std::filesystem;
using namespace fault_test;

namespace {

// A refusal comes at once; a game that waits on a FIFO or reads an endless device instead
// is ended after this and fails the test that started it.
constexpr std::chrono::seconds kRefusalLimit{30};

// Bytes that are no known format, the same on every run.
std::string Junk(size_t size)
{
    std::mt19937 engine(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

// The game ran every frame up to the close and played.
void ExpectGamePlayed(const GameResult& run)
{
    EXPECT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.frames.size(), 121u) << run.output;
    EXPECT_NE(run.FirstFrame("GameState", 10), -1) << "a game started";
}

// Start-up ended before the first frame, with one line naming the file.
void ExpectStartRefused(const GameResult& run, const std::string& asset)
{
    EXPECT_NE(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountLines(run.output, "korvald: "), 1) << run.output;
    EXPECT_EQ(CountLines(run.output, "/" + asset), 1) << run.output;
    EXPECT_TRUE(run.frames.empty()) << "no frame runs";
}

enum class Damage { Missing, Truncated, Junk };

const char* Name(Damage damage)
{
    switch (damage) {
        case Damage::Missing:
            return "missing";
        case Damage::Truncated:
            return "truncated";
        case Damage::Junk:
            return "junk";
    }
    return "";
}

void Apply(const FaultDir& dir, const std::string& asset, Damage damage)
{
    const std::string bytes = ReadFile(kArt / asset);
    switch (damage) {
        case Damage::Missing:
            dir.Remove(asset);
            break;
        case Damage::Truncated:
            dir.Replace(asset, bytes.substr(0, bytes.size() / 2));
            break;
        case Damage::Junk:
            dir.Replace(asset, Junk(bytes.size()));
            break;
    }
}

// Pictures and font pictures are needed to start. A metrics file has no header: any
// bytes are records, so only its absence stops the start. Songs and samples are not
// needed: the game plays on without them.
bool StopsTheStart(ArtKind kind, Damage damage)
{
    switch (kind) {
        case ArtKind::Picture:
            return true;
        case ArtKind::Metrics:
            return damage == Damage::Missing;
        case ArtKind::Sound:
            return false;
    }
    return true;
}

// All the samples of a WAV file rendered by --audio-out are zero.
bool Silent(const fs::path& wav)
{
    const std::string bytes = ReadFile(wav);
    std::string error;
    const auto sound =
        sound::ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, error);
    if (!sound) {
        ADD_FAILURE() << wav << ": " << error;
        return false;
    }
    return std::all_of(sound->samples.begin(), sound->samples.end(),
                       [](int16_t s) { return s == 0; });
}

}  // namespace

TEST(Faults, EachAssetMissingTruncatedOrJunk)
{
    for (const ArtFile& asset : kArtFiles) {
        for (const Damage damage : {Damage::Missing, Damage::Truncated, Damage::Junk}) {
            SCOPED_TRACE(std::string(asset.file) + " " + Name(damage));
            FaultDir dir;
            Apply(dir, asset.file, damage);
            const GameResult run = RunGame(dir, kShortGame, {"--seed", "5"});
            ExpectNoCrash(run);
            if (StopsTheStart(asset.kind, damage)) {
                ExpectStartRefused(run, asset.file);
            } else {
                ExpectGamePlayed(run);
            }
            EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
        }
    }
}

TEST(Faults, AFifoOrADeviceInPlaceOfAnAssetIsRefusedWithoutWaiting)
{
    for (const ArtFile& asset : kArtFiles) {
        for (const bool fifo : {true, false}) {
            SCOPED_TRACE(std::string(asset.file) + (fifo ? " FIFO" : " device"));
            FaultDir dir;
            dir.Remove(asset.file);
            const fs::path at = dir / ("art/" + std::string(asset.file));
            if (fifo) {
                ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0);
            } else {
                fs::create_symlink("/dev/zero", at);  // endless bytes for a reader that trusts it
            }
            const GameResult run = RunGame(dir, kShortGame, {"--seed", "5"}, kRefusalLimit);
            ExpectNoCrash(run);
            if (asset.kind == ArtKind::Sound) {
                ExpectGamePlayed(run);
            } else {
                ExpectStartRefused(run, asset.file);
                EXPECT_NE(run.output.find("not a regular file"), std::string::npos) << run.output;
            }
            EXPECT_EQ(fifo ? fs::is_fifo(at) : fs::is_symlink(at), true) << "left as it was";
            EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
        }
    }
}

TEST(Faults, AnInputScriptThatIsNotAFileIsRefusedWithoutWaiting)
{
    FaultDir dir;
    ASSERT_EQ(::mkfifo((dir / "fifo.txt").c_str(), 0600), 0);
    for (const char* script : {"fifo.txt", "/dev/zero", "art"}) {
        SCOPED_TRACE(script);
        const GameResult run = RunRaw(dir, {"--headless", "--input", script}, {}, kRefusalLimit);
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(CountLines(run.output, ""), 1) << run.output;
        EXPECT_EQ(CountLines(run.output, std::string("korvald: ") + script + ": "), 1)
            << run.output;
    }
}

// A script an editor began with a UTF-8 byte-order mark plays as the same script
// without it; one past the size limit is refused in a line that says "too large" once.
TEST(Faults, AnInputScriptWithAByteOrderMarkPlaysAndAHugeOneIsRefusedOnce)
{
    FaultDir dir;
    const std::string script = "seed 11\n" + Tap(5) + Tap(20);
    const GameResult plain = RunGame(dir, script, {"--frames", "40"});
    ASSERT_EQ(plain.exitCode, 0) << plain.output;
    const GameResult marked = RunGame(dir, "\xEF\xBB\xBF" + script, {"--frames", "40"});
    EXPECT_EQ(marked.exitCode, 0) << marked.output;
    EXPECT_TRUE(marked.traceText == plain.traceText) << marked.output;

    dir.Write("huge.txt", "");
    fs::resize_file(dir / "huge.txt", (64u << 20) + 1);
    const GameResult huge = RunRaw(dir, {"--headless", "--input", "huge.txt"}, {}, kRefusalLimit);
    EXPECT_EQ(huge.exitCode, 2) << huge.output;
    EXPECT_EQ(huge.output,
              "korvald: huge.txt: too large for an input script (67108865 bytes, at most "
              "67108864)\n");
}

TEST(Faults, ASparseHugePictureIsRefusedAtOnce)
{
    // A header that declares 16384 x 16384 pixels, and a file whose size says it holds
    // them while only its first block is on the disk.
    std::string header(54, '\0');
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) header[at + i] = static_cast<char>(v >> (8 * i));
    };
    header[0] = 'B';
    header[1] = 'M';
    put32(10, 54);
    put32(14, 40);
    put32(18, 16384);
    put32(22, 16384);
    header[26] = 1;
    header[28] = 24;
    for (const bool sparse : {true, false}) {
        SCOPED_TRACE(sparse ? "sparse" : "small");
        FaultDir dir;
        dir.Replace("korvald_explo.bmp", header);
        if (sparse) fs::resize_file(dir / "art/korvald_explo.bmp", 54 + 16384ull * 16384 * 3);
        const auto started = std::chrono::steady_clock::now();
        const GameResult run = RunGame(dir, kShortGame);
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        ExpectNoCrash(run);
        ExpectStartRefused(run, "korvald_explo.bmp");
        EXPECT_NE(run.output.find("too large"), std::string::npos) << run.output;
    }
}

TEST(Faults, AMissingOrJunkSongOrSampleIsSilent)
{
    const char* sounds[] = {"korvald_intro.s3m", "korvald_game.mod", "korvald_missile.wav",
                            "korvald_boom.wav"};
    // The title's song, the game's song, shots and, in frame 315, a crash: each sound
    // is called for.
    std::string script = "seed 3\n" + Tap(20);
    for (int frame = 30; frame < 300; frame += 4) script += Tap(frame);
    const std::vector<std::string> args = {"--frames", "330", "--audio-out", "sound.wav"};

    for (const char* kept : sounds) {
        SCOPED_TRACE(kept);
        // The one sound alone is heard...
        FaultDir alone;
        for (const char* other : sounds) {
            if (other != kept) alone.Remove(other);
        }
        const GameResult heard = RunGame(alone, script, args);
        ExpectNoCrash(heard);
        ASSERT_EQ(heard.exitCode, 0) << heard.output;
        EXPECT_FALSE(Silent(alone / "sound.wav")) << "the script calls for every sound";

        // ...and missing or junk, it is not.
        for (const Damage damage : {Damage::Missing, Damage::Junk}) {
            SCOPED_TRACE(Name(damage));
            FaultDir dir;
            for (const char* other : sounds) {
                if (other != kept) dir.Remove(other);
            }
            Apply(dir, kept, damage);
            const GameResult run = RunGame(dir, script, args);
            ExpectNoCrash(run);
            EXPECT_EQ(run.exitCode, 0) << run.output;
            EXPECT_EQ(run.traceText, heard.traceText) << "the same game, the same calls";
            EXPECT_TRUE(Silent(dir / "sound.wav"));
        }
    }
}

TEST(Faults, AnEmptyMetricsFileDrawsEveryCharacterAsTheFirstCell)
{
    // A font whose one record is a code the game never draws: every character falls back
    // to the first cell, a whole cell wide.
    FaultDir noRecords;
    noRecords.Replace("korvald_Font2.fntinfo", "");
    FaultDir unusedRecord;
    unusedRecord.Replace("korvald_Font2.fntinfo", std::string("\x01\x1A\0\0\0", 5));
    FaultDir intact;

    const GameResult empty = RunGame(noRecords, kShortGame, {"--seed", "5"});
    const GameResult fallback = RunGame(unusedRecord, kShortGame, {"--seed", "5"});
    const GameResult normal = RunGame(intact, kShortGame, {"--seed", "5"});
    for (const GameResult* run : {&empty, &fallback, &normal}) {
        ExpectNoCrash(*run);
        ExpectGamePlayed(*run);
        EXPECT_EQ(CountLines(run->output, "korvald: "), 0) << run->output;
    }
    for (size_t frame : {5u, 60u, 120u}) {
        EXPECT_EQ(empty.Frame(frame)["Hash"].String(), fallback.Frame(frame)["Hash"].String());
        EXPECT_NE(empty.Frame(frame)["Hash"].String(), normal.Frame(frame)["Hash"].String());
    }
}

TEST(Faults, ATenMegabyteMetricsFileIsARefusedReadError)
{
    FaultDir dir;
    dir.Replace("smallfont.fntinfo", std::string(10u << 20, '\x41'));
    const GameResult run = RunGame(dir, kShortGame);
    ExpectNoCrash(run);
    ExpectStartRefused(run, "smallfont.fntinfo");
    EXPECT_NE(run.output.find("too large (10485760 bytes, at most 1048576)"), std::string::npos)
        << run.output;
    EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
}
