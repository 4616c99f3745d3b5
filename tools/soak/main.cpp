// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// soak: runs the whole game headless in this process for many frames with random taps,
// holds and ESCAPE presses (and the built-in pilot, in long stretches, where the build
// has one), checks the game's invariants after every frame and the process's memory
// every so often, prints a summary and exits non-zero on any violation.
//
//   soak [--frames N] [--seed N] [--input random|pilot|mixed] [--stretch N]
//        [--sample-every N] [--warmup N] [--rss-tolerance-mb N] [--art DIR]
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "InvariantWatch.h"
#include "Memory.h"
#include "SoakKeys.h"
#include "app/GameSession.h"

namespace fs = std::filesystem;

namespace {

// Settings for one soak, filled in by Parse. The defaults here are repeated by hand in kUsage, so
// a change to one needs the same change in the other.
struct SoakOptions {
    int64_t frames = 200'000;
    uint32_t seed = 1;
    SoakInput input = SoakInput::Mixed;
    int64_t stretch = 20'000;
    int64_t sampleEvery = 100'000;
    int64_t warmup = -1;  // half the frames unless given
    int64_t rssToleranceMb = 16;
    std::string art = KORVALD_ART_DIR;
    bool help = false;
};

// Succeeds when the whole text is one number that fits T. "12x" fails because from_chars stops at
// the x, short of the end, and a value too large for T fails through ec. Leading spaces and a plus
// sign are refused too, as is a minus sign when T is unsigned, as for the seed. With "12x" the 12
// has already been stored in value, so callers must go by the result.
template <class T>
bool ParseNumber(const std::string& text, T& value)
{
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty();
}

constexpr const char* kUsage = R"(Usage: soak [OPTION]...
Runs the whole game headless for many frames, checking its invariants after every frame
and its resident memory as it goes; exits non-zero on any violation.

  --frames N            frames to run (200000)
  --seed N              seed of the random input and of the first game (1)
  --input KIND          random, pilot or mixed: turns of each (mixed)
  --stretch N           frames a turn of mixed input lasts (20000)
  --sample-every N      frames between memory samples (100000)
  --warmup N            memory must stay flat from this frame on (half the frames)
  --rss-tolerance-mb N  how far it may rise above the first sample after warm-up (16)
  --art DIR             the generated art folder (the build's)
)";

// Reads the arguments as name and value pairs, a later repeat of an option overriding an earlier
// one. On false, error holds the message and o may be partly filled in.
bool Parse(int argc, char** argv, SoakOptions& o, std::string& error)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Tested before the value check because it is the one option without a value. It returns
        // at once, so later arguments go unchecked and warmup may still be -1.
        if (name == "--help") {
            o.help = true;
            return true;
        }
        if (i + 1 >= args.size()) {
            error = "option " + name + " needs a value (or is unknown)";
            return false;
        }
        // Whatever follows the name is taken as its value, even if it looks like an option:
        // "--frames --seed" is reported as a bad value for --frames.
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--frames")
            ok = ParseNumber(value, o.frames) && o.frames > 0;
        else if (name == "--seed")
            ok = ParseNumber(value, o.seed);
        else if (name == "--stretch")
            ok = ParseNumber(value, o.stretch) && o.stretch > 0;
        else if (name == "--sample-every")
            ok = ParseNumber(value, o.sampleEvery) && o.sampleEvery > 0;
        else if (name == "--warmup")
            ok = ParseNumber(value, o.warmup) && o.warmup >= 0;
        else if (name == "--rss-tolerance-mb")
            ok = ParseNumber(value, o.rssToleranceMb) && o.rssToleranceMb >= 0;
        else if (name == "--art")
            o.art = value;
        else if (name == "--input") {
            if (value == "random")
                o.input = SoakInput::Random;
            else if (value == "pilot")
                o.input = SoakInput::Pilot;
            else if (value == "mixed")
                o.input = SoakInput::Mixed;
            else
                ok = false;
        } else {
            error = "unknown option '" + name + "'";
            return false;
        }
        if (!ok) {
            error = "bad value '" + value + "' for " + name;
            return false;
        }
    }
    // Waits until the loop is over so that --frames counts wherever it stands: 200000 frames give
    // a warm-up of 100000, and --frames 5000 gives 2500.
    if (o.warmup < 0) o.warmup = o.frames / 2;
    return true;
}

// A scratch folder to run in: the game reads ./art and writes ./Korvald.ini.
class WorkFolder {
public:
    // Any failing step returns early and leaves ready_ false, so the caller must check Ready()
    // before running the game.
    explicit WorkFolder(const std::string& art)
    {
        // mkdtemp overwrites the X characters in place, hence a local string it can modify.
        std::string pattern = (fs::temp_directory_path() / "korvald-soak-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        // Set as soon as the folder exists, so the destructor removes it even if the link or the
        // chdir then fails.
        path_ = pattern;
        std::error_code error;
        // The link needs an absolute target, since a relative one would be resolved from inside
        // the scratch folder. It is also made before chdir, while a relative --art still refers to
        // the starting folder.
        fs::create_directory_symlink(fs::absolute(art), path_ / "art", error);
        if (error) return;
        ready_ = ::chdir(path_.c_str()) == 0;
    }
    ~WorkFolder()
    {
        std::error_code error;
        // remove_all deletes the art link itself and doesn't follow it, so the real art folder
        // stays. The error_code overload keeps a failed removal from throwing out of the
        // destructor.
        if (!path_.empty()) fs::remove_all(path_, error);
    }
    bool Ready() const { return ready_; }

private:
    fs::path path_;
    bool ready_ = false;
};

// One run of the game from its start-up to its close (ESCAPE on the title) or the frame
// limit. False when start-up failed.
bool RunSession(InvariantWatch& watch, const std::shared_ptr<SoakKeys>& keys, uint32_t seed)
{
    // Each session gets a new setup and a new GameSession, while keys and watch belong to the
    // caller and carry on from one session to the next.
    SessionSetup setup;
    setup.platform.keys = keys;
    setup.seed = seed;
    setup.observer = &watch;
    GameSession session(std::move(setup));
    session.Run();
    return session.Started();
}

const char* InputName(SoakInput input)
{
    // There is no default case, so compilers can warn when a new SoakInput has no name here. The
    // return after the switch covers values outside the enum.
    switch (input) {
        case SoakInput::Random:
            return "random";
        case SoakInput::Pilot:
            return "pilot";
        case SoakInput::Mixed:
            return "mixed";
    }
    return "";
}

}  // namespace

// Exits with 2 when the options, art folder or working folder are unusable, 1 when the soak ran
// and failed, and 0 when it passed or only printed the help.
int main(int argc, char** argv)
{
    SoakOptions options;
    std::string error;
    if (!Parse(argc, argv, options, error)) {
        std::fprintf(stderr, "soak: %s\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    // Checked before WorkFolder changes the current directory, as a relative path would mean
    // something else afterwards.
    if (!fs::is_directory(options.art)) {
        std::fprintf(stderr, "soak: no art folder at %s (--art DIR)\n", options.art.c_str());
        return 2;
    }
    WorkFolder folder(options.art);
    if (!folder.Ready()) {
        std::fprintf(stderr, "soak: cannot make a working folder\n");
        return 2;
    }
    if (options.input != SoakInput::Random && !SoakKeys::HavePilot()) {
        std::printf("soak: this build has no pilot; the input is random throughout\n");
    }

    // Made once for all sessions, so a new session continues the random key sequence where the
    // last one stopped.
    auto keys = std::make_shared<SoakKeys>(options.input, options.seed, options.stretch);
    // Shifting by 20 turns MiB into bytes: 16 becomes 16777216. Parse has refused negative values,
    // so the cast to unsigned keeps the number.
    MemoryWatch memory(options.warmup, static_cast<uint64_t>(options.rssToleranceMb) << 20);
    // Declared after keys and memory, which it is given by reference, so that it is destroyed
    // before them.
    InvariantWatch watch(*keys, memory, options.frames, options.sampleEvery);
    const auto start = std::chrono::steady_clock::now();
    int64_t sessions = 0;
    bool started = true;
    // A session can end long before the frame limit, so new ones are started until the watch is
    // done. A failed start ends the loop, which could otherwise go on forever without running a
    // frame.
    while (!watch.Done() && started) {
        // Each session gets the next seed, so with --seed 1 the games start from 1, 2, 3 and so
        // on, wrapping round at 32 bits. The same options thus give the same series of seeds.
        started = RunSession(watch, keys, options.seed + static_cast<uint32_t>(sessions));
        ++sessions;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const SoakStats& s = watch.Stats();
    std::printf(
        "soak: %lld frames (%lld piloted) in %.1f s, %lld sessions, %lld games, input %s, "
        "seed %u\n",
        static_cast<long long>(s.frames), static_cast<long long>(s.pilotFrames), seconds,
        static_cast<long long>(sessions), static_cast<long long>(s.gamesStarted),
        InputName(options.input), options.seed);
    std::printf(
        "soak: best score %d; at most %zu shots, %zu enemies, %zu explosions, a trail "
        "of %zu, heat %d, damage %d\n",
        s.bestScore, s.mostShots, s.mostEnemies, s.mostExplosions, s.longestTrail, s.mostHeat,
        s.worstDamage);
    std::printf("soak: resident memory (MiB by frame):");
    // Pairs of frame and size, with the bytes rounded down to whole MiB: 25000000 bytes print as
    // 23.
    for (const RssSample& sample : memory.Samples()) {
        std::printf(" %lld:%llu", static_cast<long long>(sample.frame),
                    static_cast<unsigned long long>(sample.bytes >> 20));
    }
    std::printf("\n");

    // Counts kinds of failure, not single violations. The three checks are independent, so one run
    // can report a failed start, broken invariants and memory growth together.
    int failures = 0;
    if (!started) {
        std::printf("soak: FAILED: the game did not start (session %lld)\n",
                    static_cast<long long>(sessions));
        ++failures;
    }
    for (const std::string& violation : watch.Violations()) {
        std::printf("soak: violation: %s\n", violation.c_str());
    }
    if (watch.ViolationCount() > 0) {
        std::printf("soak: FAILED: %lld invariant violations\n",
                    static_cast<long long>(watch.ViolationCount()));
        ++failures;
    }
    // An empty string means there is no growth to report; otherwise the text is the failure
    // message itself.
    if (const std::string growth = memory.Growth(); !growth.empty()) {
        std::printf("soak: FAILED: %s\n", growth.c_str());
        ++failures;
    }
    if (failures == 0) std::printf("soak: passed\n");
    return failures == 0 ? 0 : 1;
}
