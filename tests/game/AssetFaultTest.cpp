// When the game's files, its settings or its machine let it down: a clear message, the
// right exit code, no crash, no sanitizer report, and the old high score never lost.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "sound/WavReader.h"
#include "support/GameRun.h"
#include "support/Scripts.h"

namespace fs = std::filesystem;

namespace {

const fs::path kArt = fs::path(KORVALD_BUILD_DIR) / "art";
const std::string kOldSettings = "[Settings]\nHi=900\n";

// Starts a game, fires a few shots and closes the window in frame 120.
const std::string kShortGame = Tap(2) + Tap(10) + Tap(14) + Tap(18) + "120 close\n";

// A working folder with its own art/ of links to the generated files, where any file can
// be taken away or replaced, and a settings file holding an old high score.
class FaultDir : public GameDir {
public:
    FaultDir() : GameDir(false)
    {
        fs::create_directory(*this / "art");
        for (const auto& entry : fs::directory_iterator(kArt)) {
            fs::create_symlink(entry.path(), *this / "art" / entry.path().filename());
        }
        Write("Korvald.ini", kOldSettings);
    }

    void Remove(const std::string& asset) const { fs::remove(*this / "art" / asset); }
    void Replace(const std::string& asset, const std::string& bytes) const
    {
        Remove(asset);
        Write("art/" + asset, bytes);
    }
};

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Bytes that are no known format, the same on every run.
std::string Junk(size_t size)
{
    std::mt19937 engine(12345);
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(engine() & 0xFF);
    return bytes;
}

int CountLines(const std::string& text, const std::string& needle)
{
    std::istringstream lines(text);
    std::string line;
    int n = 0;
    while (std::getline(lines, line)) n += line.find(needle) != std::string::npos;
    return n;
}

bool Installed(const char* program)
{
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// Neither a crash nor a report of the sanitizers, whatever the exit code.
void ExpectNoCrash(const GameResult& run)
{
    EXPECT_LT(run.exitCode, 128) << run.output;
    for (const char* sign :
         {"Sanitizer", "runtime error", "terminate called", "unexpected error"}) {
        EXPECT_EQ(run.output.find(sign), std::string::npos) << sign << "\n" << run.output;
    }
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

enum class AssetKind { Picture, Metrics, Sound };

struct Asset {
    const char* file;
    AssetKind kind;
};

constexpr Asset kAssets[] = {
    {"korvald.bmp", AssetKind::Picture},           {"korvald_gun.bmp", AssetKind::Picture},
    {"korvald_enemy.bmp", AssetKind::Picture},     {"korvald_explo.bmp", AssetKind::Picture},
    {"korvald_energy.bmp", AssetKind::Picture},    {"korvald_rightside.bmp", AssetKind::Picture},
    {"QXBanner.bmp", AssetKind::Picture},          {"smallfont.bmp", AssetKind::Picture},
    {"korvald_Font2.bmp", AssetKind::Picture},     {"smallfont.fntinfo", AssetKind::Metrics},
    {"korvald_Font2.fntinfo", AssetKind::Metrics}, {"korvald_intro.s3m", AssetKind::Sound},
    {"korvald_game.mod", AssetKind::Sound},        {"korvald_missile.wav", AssetKind::Sound},
    {"korvald_boom.wav", AssetKind::Sound},
};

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
bool StopsTheStart(AssetKind kind, Damage damage)
{
    switch (kind) {
        case AssetKind::Picture:
            return true;
        case AssetKind::Metrics:
            return damage == Damage::Missing;
        case AssetKind::Sound:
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
    for (const Asset& asset : kAssets) {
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
    for (const Asset& asset : kAssets) {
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
            const GameResult run = RunGame(dir, kShortGame, {"--seed", "5"});
            ExpectNoCrash(run);
            if (asset.kind == AssetKind::Sound) {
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
        const GameResult run = RunRaw(dir, {"--headless", "--input", script});
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 2) << run.output;
        EXPECT_EQ(CountLines(run.output, ""), 1) << run.output;
        EXPECT_EQ(CountLines(run.output, std::string("korvald: ") + script + ": "), 1)
            << run.output;
    }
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

namespace {

// The settings file where the game can read or write it only in part. Each runs a short
// game with an old high score of 900 in place.
struct SettingsFault {
    const char* name;
    void (*prepare)(const FaultDir& dir);
    bool asOrdinaryUser;  // root reads and writes past permissions
    long long highScoreRead;
    int messages = 1;  // lines naming the file: none when the file's 900 needs no save
};

// Lets an ordinary user write the trace into the folder.
void OpenToAll(const FaultDir& dir)
{
    fs::permissions(dir.Path(), fs::perms::all, fs::perm_options::add);
}

const std::string kHugeSettings = kOldSettings + std::string(2u << 20, ';') + "\n";

const SettingsFault kSettingsFaults[] = {
    {"a directory",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         fs::create_directory(dir / "Korvald.ini");
     },
     false, 0},
    {"unreadable",
     [](const FaultDir& dir) {
         OpenToAll(dir);
         fs::permissions(dir / "Korvald.ini", fs::perms::none);
     },
     true, 0},
    {"in a read-only folder",
     [](const FaultDir& dir) {
         // The trace goes beside the folder's contents before it closes.
         OpenToAll(dir);
         dir.Write("trace.jsonl", "");
         fs::permissions(dir / "trace.jsonl", fs::perms::all, fs::perm_options::add);
         fs::permissions(dir.Path(),
                         fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                         fs::perm_options::remove);
     },
     true, 900, 0},
    {"over a mebibyte", [](const FaultDir& dir) { dir.Write("Korvald.ini", kHugeSettings); }, false,
     0},
    {"a FIFO",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         ::mkfifo((dir / "Korvald.ini").c_str(), 0600);
     },
     false, 0},
    {"a link to a device",
     [](const FaultDir& dir) {
         fs::remove(dir / "Korvald.ini");
         fs::create_symlink("/dev/null", dir / "Korvald.ini");
     },
     false, 0},
};

std::vector<std::string> AsOrdinaryUser()
{
    if (geteuid() != 0) return {};
    return {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
}

}  // namespace

TEST(Faults, SettingsFileTheGameCannotUseKeepsTheOldHighScore)
{
    if (geteuid() == 0 && !Installed("setpriv")) GTEST_SKIP() << "no setpriv to drop root";
    for (const SettingsFault& fault : kSettingsFaults) {
        SCOPED_TRACE(fault.name);
        FaultDir dir;
        fault.prepare(dir);
        const bool isFile = fs::is_regular_file(fs::symlink_status(dir / "Korvald.ini"));
        const fs::file_type typeBefore = fs::symlink_status(dir / "Korvald.ini").type();
        const std::string before = isFile ? ReadFile(dir / "Korvald.ini") : "";
        dir.Write("script.txt", kShortGame);

        const GameResult run = RunRaw(
            dir, {"--headless", "--seed", "5", "--input", "script.txt", "--trace", "trace.jsonl"},
            fault.asOrdinaryUser ? AsOrdinaryUser() : std::vector<std::string>{});
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(CountLines(run.output, "Korvald.ini"), fault.messages) << run.output;

        const std::string trace = dir.Read("trace.jsonl");
        ASSERT_FALSE(trace.empty()) << run.output;
        EXPECT_EQ(Json::Parse(trace.substr(0, trace.find('\n')))["HighScore"].Int(),
                  fault.highScoreRead);

        fs::permissions(dir.Path(), fs::perms::owner_all, fs::perm_options::add);
        if (isFile) {
            fs::permissions(dir / "Korvald.ini", fs::perms::owner_read, fs::perm_options::add);
            EXPECT_TRUE(ReadFile(dir / "Korvald.ini") == before) << "the old file is kept whole";
        } else {
            EXPECT_EQ(fs::symlink_status(dir / "Korvald.ini").type(), typeBefore);
        }
    }
}

namespace {

// A small memory disk mounted inside a folder for as long as it lives.
class SmallDisk {
public:
    explicit SmallDisk(fs::path at) : at_(std::move(at))
    {
        fs::create_directory(at_);
        mounted_ = ::mount("tmpfs", at_.c_str(), "tmpfs", 0, "size=64k") == 0;
    }
    ~SmallDisk()
    {
        if (mounted_) ::umount2(at_.c_str(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted_; }

    // Writes junk until the disk refuses more.
    void Fill() const
    {
        std::ofstream filler(at_ / "filler", std::ios::binary);
        const std::string block(4096, 'x');
        for (int i = 0; i < 1024 && filler.write(block.data(), block.size()); ++i) filler.flush();
    }

private:
    fs::path at_;
    bool mounted_ = false;
};

}  // namespace

TEST(Faults, AFullDiskKeepsTheOldHighScoreWhole)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    FaultDir dir;
    const SmallDisk disk(dir / "disk");
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";

    fs::create_directory_symlink(kArt, dir / "disk" / "art");
    // The shown score of 0 is a new best over this: the close must save.
    const std::string old = "[Settings]\nHi=-5\n";
    dir.Write("disk/Korvald.ini", old);
    dir.Write("script.txt", kShortGame);
    disk.Fill();

    const GameResult run =
        RunRaw(dir, {"--headless", "--input", "../script.txt", "--trace", "../trace.jsonl"},
               {"env", "-C", "disk"});
    ExpectNoCrash(run);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(CountLines(run.output, "Korvald.ini"), 1) << run.output;
    EXPECT_EQ(dir.Read("disk/Korvald.ini"), old);
    EXPECT_EQ(CountLines(dir.Read("trace.jsonl"), "\"frame\""), 121);
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(dir / "disk")) {
        left.push_back(entry.path().filename().string());
    }
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"Korvald.ini", "art", "filler"}))
        << "no half-written file left behind";
}

namespace {

enum class Output { Trace, Record, Shot, Audio };

struct OutputCase {
    const char* name;
    Output output;
};

constexpr OutputCase kOutputs[] = {{"--trace", Output::Trace},
                                   {"--record", Output::Record},
                                   {"--shot", Output::Shot},
                                   {"--audio-out", Output::Audio}};

// A 60-frame game writing one output to `path`.
GameResult RunWithOutput(const FaultDir& dir, Output output, const std::string& path,
                         const std::vector<std::string>& prefix = {})
{
    dir.Write("script.txt", "seed 3\n" + Tap(5) + Tap(20) + Tap(30));
    std::vector<std::string> args = {"--headless", "--input", "script.txt", "--frames", "60"};
    switch (output) {
        case Output::Trace: args.insert(args.end(), {"--trace", path}); break;
        case Output::Record: args.insert(args.end(), {"--record", path}); break;
        case Output::Shot: args.insert(args.end(), {"--shot", "40:" + path}); break;
        case Output::Audio: args.insert(args.end(), {"--audio-out", path}); break;
    }
    return RunRaw(dir, args, prefix);
}

// Exit 1 and one line of the game, naming the file.
void ExpectOutputFailed(const GameResult& run, const std::string& path)
{
    ExpectNoCrash(run);
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_EQ(CountLines(run.output, "korvald: "), 1) << run.output;
    EXPECT_EQ(CountLines(run.output, path), 1) << run.output;
}

// The header's sizes match the samples the file holds.
void ExpectWholeWav(const std::string& bytes)
{
    ASSERT_GE(bytes.size(), 44u);
    auto le32 = [&](size_t at) {
        uint32_t v = 0;
        for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(bytes[at + i]);
        return v;
    };
    EXPECT_EQ(le32(4), bytes.size() - 8);
    EXPECT_EQ(le32(40), bytes.size() - 44);
    std::string error;
    EXPECT_TRUE(sound::ReadWav({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()},
                               error))
        << error;
}

}  // namespace

TEST(Faults, EachOutputThatCannotBeWrittenFailsTheRunWithOneLine)
{
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        for (const char* path : {"/dev/full", "no/such/folder/out", "art"}) {
            SCOPED_TRACE(path);
            FaultDir dir;
            const GameResult run = RunWithOutput(dir, output.output, path);
            ExpectOutputFailed(run, path);
        }
    }
}

TEST(Faults, ADeviceNodeAtAnOutputPathIsNeverDeletedOrTruncated)
{
    if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        FaultDir dir;
        // The same device as /dev/full: every write fails.
        if (::mknod((dir / "node").c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
            GTEST_SKIP() << "cannot make a device node here";
        }
        const GameResult run = RunWithOutput(dir, output.output, "node");
        ExpectOutputFailed(run, "node");
        EXPECT_TRUE(fs::is_character_file(dir / "node")) << "the node is still there";
    }
}

TEST(Faults, AScreenshotOfAFrameTheRunNeverReachesFailsTheRun)
{
    FaultDir dir;
    dir.Write("script.txt", "seed 3\n");
    const GameResult run = RunRaw(
        dir, {"--headless", "--input", "script.txt", "--frames", "30", "--shot", "31:late.png",
              "--shot", "30:last.png"});
    ExpectOutputFailed(run, "late.png");
    EXPECT_TRUE(fs::exists(dir / "last.png"));
    EXPECT_FALSE(fs::exists(dir / "late.png"));
}

TEST(Faults, OutputsOnAFullDiskFailTheRunAndStayWhole)
{
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
    for (const OutputCase& output : kOutputs) {
        SCOPED_TRACE(output.name);
        FaultDir dir;
        const SmallDisk disk(dir / "disk");
        if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a tmpfs here";
        // Sixty frames of trace or sound do not fit in the 24 KiB left to them, and the
        // rest get no room at all.
        disk.Fill();
        if (output.output == Output::Trace || output.output == Output::Audio) {
            const fs::path filler = dir / "disk/filler";
            fs::resize_file(filler, fs::file_size(filler) - 24 * 1024);
        }
        const GameResult run = RunWithOutput(dir, output.output, "disk/out");
        ExpectOutputFailed(run, "disk/out");
        const std::string kept = fs::exists(dir / "disk/out") ? dir.Read("disk/out") : "";
        if (output.output == Output::Trace) {
            ASSERT_FALSE(kept.empty());
            EXPECT_EQ(kept.back(), '\n') << "whole lines only";
            EXPECT_GT(CountLines(kept, "\"frame\""), 10);
        } else if (output.output == Output::Audio) {
            ExpectWholeWav(kept);
            EXPECT_GT(kept.size(), 10000u) << "the sound up to the full disk is kept";
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir / "disk")) {
            left.push_back(entry.path().filename().string());
        }
        EXPECT_EQ(std::count_if(left.begin(), left.end(),
                                [](const std::string& name) { return name.find("tmp") != name.npos; }),
                  0)
            << "no temporary file left";
    }
}

TEST(Faults, NoAudioDeviceRunsSilent)
{
    if (!Installed("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    for (const char* driver : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driver);
        FaultDir dir;
        dir.Write("script.txt", kShortGame);
        const GameResult run =
            RunRaw(dir, {"--window", "--input", "script.txt", "--trace", "trace.jsonl"},
                   {"env", std::string("SDL_AUDIODRIVER=") + driver, "xvfb-run", "-a", "-s",
                    "-screen 0 1024x768x24"});
        ExpectNoCrash(run);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        // On the real clock frame 120 runs after the close only if its 20 ms are up by
        // then; either way the game ran to the close.
        const int lines = CountLines(dir.Read("trace.jsonl"), "\"frame\"");
        EXPECT_TRUE(lines == 120 || lines == 121) << lines << "\n" << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
    }
}

TEST(Faults, NoDisplayEndsTheStartSayingSo)
{
    const std::vector<std::string> withoutDisplay = {
        "env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER"};
    for (const auto& mode : {std::vector<std::string>{"--window"}, std::vector<std::string>{}}) {
        SCOPED_TRACE(mode.empty() ? "full screen" : "window");
        FaultDir dir;
        dir.Write("script.txt", kShortGame);
        std::vector<std::string> args = mode;
        args.insert(args.end(), {"--input", "script.txt", "--frames", "50"});
        const GameResult run = RunRaw(dir, args, withoutDisplay);
        ExpectNoCrash(run);
        EXPECT_NE(run.exitCode, 0) << run.output;
        // The first of the game's lines says why; what it could not load after that follows.
        const size_t first = run.output.find("korvald: ");
        ASSERT_NE(first, std::string::npos) << run.output;
        const std::string line = run.output.substr(first, run.output.find('\n', first) - first);
        EXPECT_NE(line.find("display"), std::string::npos) << run.output;
        EXPECT_EQ(dir.Read("Korvald.ini"), kOldSettings);
    }
}
