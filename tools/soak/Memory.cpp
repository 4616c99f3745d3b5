// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "Memory.h"

#include <unistd.h>

#include <fstream>

// Reads the process's resident memory from Linux's /proc and judges whether it grows. Sample
// stores one reading per call, and Growth later compares the stored readings in order.
uint64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t totalPages = 0;
    uint64_t residentPages = 0;
    // The first two fields of statm are the total and resident sizes in pages, hence the
    // multiplication by the page size.
    if (!(statm >> totalPages >> residentPages)) return 0;
    return residentPages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

void MemoryWatch::Sample(int64_t frame) { samples_.push_back({frame, ResidentBytes()}); }

std::string MemoryWatch::Growth() const
{
    const RssSample* baseline = nullptr;
    for (const RssSample& sample : samples_) {
        if (sample.frame < warmupFrame_) continue;
        if (baseline == nullptr) {
            // The first sample past the warm-up becomes the baseline. With 100 MiB there and a
            // tolerance of 8 MiB, 108 MiB still passes and one byte more is growth.
            baseline = &sample;
        } else if (sample.bytes > baseline->bytes + tolerance_) {
            return "resident memory grew from " + std::to_string(baseline->bytes >> 20) +
                   " MiB at frame " + std::to_string(baseline->frame) + " to " +
                   std::to_string(sample.bytes >> 20) + " MiB at frame " +
                   std::to_string(sample.frame);
        }
    }
    return "";
}
