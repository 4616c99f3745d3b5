// Runs every benchmark, then puts the costs that matter beside the floor they are
// judged against: one copy of the back buffer, and SDL's own keyed blit.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <ostream>
#include <string>

namespace {

struct Ratio {
    const char* label;
    const char* measured;
    const char* against;
};

constexpr Ratio kRatios[] = {
    {"heavy play frame / memcpy", "BM_PlayFrame/heavy", "BM_MemcpyBackBuffer"},
    {"typical play frame / memcpy", "BM_PlayFrame/typical", "BM_MemcpyBackBuffer"},
    {"title frame / memcpy", "BM_TitleFrame", "BM_MemcpyBackBuffer"},
    {"game-over frame / memcpy", "BM_GameOverFrame", "BM_MemcpyBackBuffer"},
    {"software upload / memcpy", "BM_SoftwarePresent/upload", "BM_MemcpyBackBuffer"},
    {"keyed 34x34: ours / SDL", "BM_DrawFrame/keyed_34", "BM_SdlBlitKeyed/keyed_34"},
    {"keyed 34x34 puff: ours / SDL", "BM_DrawFrame/keyed_34_puff", "BM_SdlBlitKeyed/keyed_34_puff"},
    {"keyed 64x64: ours / SDL", "BM_DrawFrame/keyed_64", "BM_SdlBlitKeyed/keyed_64"},
    {"keyed 150x600: ours / SDL", "BM_DrawFrame/keyed_panel", "BM_SdlBlitKeyed/keyed_panel"},
    {"keyed 34x34: ours / SDL RLE", "BM_DrawFrame/keyed_34", "BM_SdlBlitKeyed/rle_keyed_34"},
    {"keyed 64x64: ours / SDL RLE", "BM_DrawFrame/keyed_64", "BM_SdlBlitKeyed/rle_keyed_64"},
    {"keyed 150x600: ours / SDL RLE", "BM_DrawFrame/keyed_panel",
     "BM_SdlBlitKeyed/rle_keyed_panel"},
};

// The console table as usual, and the CPU time per iteration of every run kept by name
// (the lowest of repetitions) for the summary.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0) {
                continue;
            }
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.benchmark_name();
            auto [at, added] = seconds_.try_emplace(name, seconds);
            if (!added && seconds < at->second) at->second = seconds;
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\nSummary (CPU time per call; ratios of CPU times measured in this run)\n";
        for (const Ratio& ratio : kRatios) {
            const auto measured = seconds_.find(ratio.measured);
            const auto against = seconds_.find(ratio.against);
            if (measured == seconds_.end() || against == seconds_.end()) continue;
            char line[160];
            std::snprintf(line, sizeof line, "  %-32s %9.1f us / %9.1f us = %6.2f\n", ratio.label,
                          measured->second * 1e6, against->second * 1e6,
                          measured->second / against->second);
            out << line;
        }
        const auto heavy = seconds_.find("BM_PlayFrame/heavy");
        const auto upload = seconds_.find("BM_SoftwarePresent/upload_copy");
        if (heavy != seconds_.end()) {
            const double total = heavy->second + (upload != seconds_.end() ? upload->second : 0.0);
            char line[160];
            std::snprintf(line, sizeof line,
                          "  heavy play frame with a software present: %.1f us (goal: under "
                          "1000 us)\n",
                          total * 1e6);
            out << line;
        }
    }

private:
    std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
