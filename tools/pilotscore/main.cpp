// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// pilotscore: how well the built-in pilot plays. Runs headless autopiloted games, seeds
// 1..N, each until its first game over or a frame cap, and prints every score and the
// median as a table.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "PilotGame.h"

namespace fs = std::filesystem;

namespace {

// Plays many autopiloted games in forked worker processes and prints their scores with the median.
// main fills these settings through ParseSettings, then PlayAll gives each worker a share of the
// seeds. A worker runs PlaySeeds, which writes one text line per game into its pipe; the parent
// parses the lines with ReadResults and sorts them by seed. A worker that dies shows up only as
// missing lines, so main compares the number of results with the number of games. Bad arguments
// exit with 2, games that did not run with 1.
struct Settings {
    int games = 20;
    int64_t frameCap = 60000;
    int jobs = 1;
    fs::path art = KORVALD_ART_DIR;
    PilotTuning tuning;
};

constexpr const char* kUsage = R"(Usage: pilotscore [OPTION]...
Plays headless games with the built-in pilot, seeds 1..N, each until its first game
over or the frame cap, and prints every score and the median.

  --games N       number of games (seeds 1..N), default 20
  --frames N      frame cap of one game, default 60000
  --jobs N        games played side by side in worker processes, default 1
  --art DIR       the generated art folder, default the build's
  --tune K=V      try another pilot setting: horizon, kill, late, crash, shot, hotshot,
                  spawns,
                  title (see PilotTuning)
)";

template <class T>
bool ParseNumber(std::string_view text, T& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The number must fill the whole text: "20" passes, while "20x", an empty text and a value too
    // large for T are refused.
    return error == std::errc() && end == text.data() + text.size();
}

bool ApplyTuning(std::string_view text, PilotTuning& tuning)
{
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos) return false;
    const std::string_view name = text.substr(0, equals);
    const std::string value(text.substr(equals + 1));
    double number = 0;
    try {
        size_t used = 0;
        number = std::stod(value, &used);
        // stod stops at the first character it cannot use, so "3x" converts with used = 1 of 2 and
        // is refused here. Empty or out-of-range values throw instead and are caught below.
        if (used != value.size()) return false;
    } catch (const std::exception&) {
        return false;
    }
    using Setter = void (*)(PilotTuning&, double);
    // Captureless lambdas convert to plain function pointers, which keeps this a simple table.
    // Whole-number settings drop the fraction: horizon=90.7 sets 90.
    const std::pair<std::string_view, Setter> settings[] = {
        {"horizon", [](PilotTuning& t, double v) { t.horizon = static_cast<int32_t>(v); }},
        {"kill", [](PilotTuning& t, double v) { t.killValue = v; }},
        {"late", [](PilotTuning& t, double v) { t.lateKillCost = v; }},
        {"crash", [](PilotTuning& t, double v) { t.crashCost = v; }},
        {"shot", [](PilotTuning& t, double v) { t.shotCost = v; }},
        {"hotshot", [](PilotTuning& t, double v) { t.hotShotCost = v; }},
        {"spawns", [](PilotTuning& t, double v) { t.spawnGenerations = static_cast<int32_t>(v); }},
        {"replan", [](PilotTuning& t, double v) { t.replanEvery = static_cast<int32_t>(v); }},
        {"title", [](PilotTuning& t, double v) { t.titleWait = static_cast<int32_t>(v); }},
    };
    for (const auto& [known, set] : settings) {
        if (name != known) continue;
        set(tuning, number);
        return true;
    }
    return false;
}

// Empty on success, else a one-line reason.
std::string ParseSettings(int argc, char** argv, Settings& settings, bool& help)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help") {
            // Parsing goes on, but main looks at `help` before the error, so "--help --bogus"
            // still prints the usage.
            help = true;
            continue;
        }
        // Every remaining option takes a value, so this test comes before the name is looked at; a
        // lone last word may be either mistake, and the message names both.
        if (i + 1 >= argc) return std::string(arg) + " needs a value, or is unknown";
        const std::string_view value = argv[++i];
        bool good = true;
        if (arg == "--games")
            good = ParseNumber(value, settings.games) && settings.games > 0;
        else if (arg == "--frames")
            good = ParseNumber(value, settings.frameCap) && settings.frameCap > 0;
        else if (arg == "--jobs")
            good = ParseNumber(value, settings.jobs) && settings.jobs > 0;
        else if (arg == "--art")
            settings.art = value;
        else if (arg == "--tune")
            good = ApplyTuning(value, settings.tuning);
        else
            return "unknown option " + std::string(arg);
        if (!good) return "bad value for " + std::string(arg) + ": '" + std::string(value) + "'";
    }
    // Checked after the loop so that the last --art given is the one that counts.
    if (!fs::is_directory(settings.art)) return settings.art.string() + ": no art folder there";
    return {};
}

// A scratch folder to play in, with a link to the art, removed afterwards.
class ScratchDir {
public:
    explicit ScratchDir(const fs::path& art)
    {
        std::random_device device;
        // The random number gives each worker process a folder of its own, as several may run at
        // once.
        path_ = fs::temp_directory_path() / ("pilotscore-" + std::to_string(device()));
        fs::create_directories(path_);
        // The target is made absolute because a relative one would be resolved from the scratch
        // folder, not from where the program was started.
        fs::create_directory_symlink(fs::absolute(art), path_ / "art");
    }
    ~ScratchDir()
    {
        std::error_code ignored;
        // remove_all deletes the symlink itself and does not follow it, so the art folder stays.
        // The error_code form reports failures without throwing a filesystem error out of the
        // destructor.
        fs::remove_all(path_, ignored);
    }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

// Plays seeds first, first + step, ... up to `games`, writing one line per game.
void PlaySeeds(const Settings& settings, int first, int step, FILE* out)
{
    const ScratchDir dir(settings.art);
    // Striding shares out the seeds without overlap: with 20 games and 4 jobs, the worker with
    // first = 2 plays 2, 6, 10, 14 and 18.
    for (int seed = first; seed <= settings.games; seed += step) {
        const PilotGameResult r = PlayPilotGame(static_cast<uint32_t>(seed), settings.frameCap,
                                                settings.tuning, dir.Path());
        std::fprintf(out, "%u %d %lld %d %d\n", r.seed, r.score, static_cast<long long>(r.frames),
                     r.gameOver ? 1 : 0, r.failed ? 1 : 0);
        // Flushed after each game, so finished games reach the parent even if the worker dies in a
        // later one.
        std::fflush(out);
    }
}

std::vector<PilotGameResult> ReadResults(FILE* in)
{
    std::vector<PilotGameResult> results;
    PilotGameResult r;
    long long frames = 0;
    int gameOver = 0;
    int failed = 0;
    // The fields must match the order PlaySeeds writes. Reading stops at the end of the pipe or at
    // a line that does not yield all five.
    while (std::fscanf(in, "%u %d %lld %d %d", &r.seed, &r.score, &frames, &gameOver, &failed) ==
           5) {
        r.frames = frames;
        r.gameOver = gameOver != 0;
        r.failed = failed != 0;
        results.push_back(r);
    }
    return results;
}

// Worker processes, one pipe each; the games of one process run one after another.
std::vector<PilotGameResult> PlayAll(const Settings& settings)
{
    // No more workers than games, so each has at least one seed to play.
    const int jobs = std::min(settings.jobs, settings.games);
    std::vector<FILE*> pipes;
    std::vector<pid_t> children;
    for (int job = 0; job < jobs; ++job) {
        int ends[2];
        // On failure the workers already started carry on with their own seeds; the seeds of the
        // others stay missing and main reports them.
        if (pipe(ends) != 0) break;
        // Output still buffered at the fork would be copied into the child and could be written
        // twice.
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(ends[0]);
            FILE* out = fdopen(ends[1], "w");
            PlaySeeds(settings, 1 + job, jobs, out);
            std::fclose(out);
            // _exit skips the exit handlers and stdio flushing inherited from the parent; the
            // results were already flushed by fclose.
            _exit(0);
        }
        // While the parent holds the write end open, reading the pipe would never reach its end.
        close(ends[1]);
        if (child < 0) {
            close(ends[0]);
            break;
        }
        children.push_back(child);
        pipes.push_back(fdopen(ends[0], "r"));
    }
    std::vector<PilotGameResult> results;
    // Pipes are drained before waitpid: a worker blocked on a full pipe could not exit, and
    // waiting for it first would hang both sides.
    for (FILE* in : pipes) {
        const std::vector<PilotGameResult> part = ReadResults(in);
        results.insert(results.end(), part.begin(), part.end());
        std::fclose(in);
    }
    for (const pid_t child : children) waitpid(child, nullptr, 0);
    // Results arrive grouped by worker, for example 1, 3, 5, 2, 4 with two jobs.
    std::sort(results.begin(), results.end(),
              [](const auto& a, const auto& b) { return a.seed < b.seed; });
    return results;
}

double Median(std::vector<int32_t> scores)
{
    if (scores.empty()) return 0;
    std::sort(scores.begin(), scores.end());
    const size_t mid = scores.size() / 2;
    if (scores.size() % 2 == 1) return scores[mid];
    // An even count averages the middle two: 10, 20, 30, 40 gives 25. Converting to double first
    // keeps the sum from overflowing int32_t.
    return (static_cast<double>(scores[mid - 1]) + scores[mid]) / 2;
}

}  // namespace

int main(int argc, char** argv)
{
    Settings settings;
    bool help = false;
    const std::string error = ParseSettings(argc, argv, settings, help);
    if (help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!error.empty()) {
        std::fprintf(stderr, "pilotscore: %s\n", error.c_str());
        return 2;
    }

    const std::vector<PilotGameResult> results = PlayAll(settings);
    std::printf(
        "Autopilot: headless games with seeds 1..%d, each to its first game over or "
        "frame %lld\n\n",
        settings.games, static_cast<long long>(settings.frameCap));
    std::printf("%6s %9s %9s  %s\n", "seed", "score", "frames", "end");
    std::vector<int32_t> scores;
    bool failed = false;
    for (const PilotGameResult& r : results) {
        const char* end = r.failed ? "did not start" : r.gameOver ? "game over" : "frame cap";
        std::printf("%6u %9d %9lld  %s\n", r.seed, r.score, static_cast<long long>(r.frames), end);
        // A game that did not start has no real score, so it is kept out of the median.
        if (r.failed)
            failed = true;
        else
            scores.push_back(r.score);
    }
    std::printf("\n%6s %9.0f\n", "median", Median(scores));
    if (failed || static_cast<int>(results.size()) != settings.games) {
        // Counts both failed games and missing ones: of 20 games, 17 results with one failed leave
        // 16 scores, so 4 are reported.
        std::fprintf(stderr, "pilotscore: %zu of %d games did not run\n",
                     settings.games - scores.size(), settings.games);
        return 1;
    }
    return 0;
}
