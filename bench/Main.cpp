// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Runs every benchmark, then puts the costs that matter beside the floor they are
// judged against: one copy of the back buffer, and SDL's own keyed blit.
#include <benchmark/benchmark.h>
#include <unistd.h>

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

// The console table as usual, and the CPU time per iteration of every benchmark kept by
// name for the summary: the median when repetitions give one, else the lowest run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    using ConsoleReporter::ConsoleReporter;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.iterations == 0) continue;
            const double seconds = run.cpu_accumulated_time / static_cast<double>(run.iterations);
            const std::string name = run.run_name.str();
            if (run.run_type == Run::RT_Aggregate) {
                if (run.aggregate_name == "median") medians_[name] = seconds;
                continue;
            }
            auto [at, added] = lowest_.try_emplace(name, seconds);
            if (!added && seconds < at->second) at->second = seconds;
        }
    }

    void Finalize() override
    {
        std::map<std::string, double> costs = lowest_;
        for (const auto& [name, seconds] : medians_) costs[name] = seconds;
        ConsoleReporter::Finalize();
        auto& out = GetOutputStream();
        out << "\nSummary (CPU time per call; ratios of CPU times measured in this run)\n";
        for (const Ratio& ratio : kRatios) {
            const auto measured = costs.find(ratio.measured);
            const auto against = costs.find(ratio.against);
            if (measured == costs.end() || against == costs.end()) continue;
            char line[160];
            std::snprintf(line, sizeof line, "  %-32s %9.1f us / %9.1f us = %6.2f\n", ratio.label,
                          measured->second * 1e6, against->second * 1e6,
                          measured->second / against->second);
            out << line;
        }
        // The window's own flip where a display was there, else SDL's software renderer
        // drawing into a plain surface.
        const auto heavy = costs.find("BM_PlayFrame/heavy");
        auto present = costs.find("BM_WindowFlip/real_time");
        const char* how = "the window's flip";
        if (present == costs.end()) {
            present = costs.find("BM_SoftwarePresent/upload_copy");
            how = "a software present";
        }
        if (heavy != costs.end() && present != costs.end()) {
            char line[160];
            std::snprintf(line, sizeof line,
                          "  heavy play frame with %s: %.1f us (goal: under 1000 us)\n", how,
                          (heavy->second + present->second) * 1e6);
            out << line;
        }
    }

private:
    std::map<std::string, double> lowest_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Colour only on a terminal.
    SummaryReporter reporter(isatty(fileno(stdout)) ? benchmark::ConsoleReporter::OO_Defaults
                                                    : benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
