// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The process's resident memory, and whether it stays flat once warmed up.
#include <cstdint>
#include <string>
#include <vector>

// Resident set size in bytes; 0 where it cannot be read.
uint64_t ResidentBytes();

struct RssSample {
    int64_t frame;
    uint64_t bytes;
};

class MemoryWatch {
public:
    // Samples from `warmupFrame` on are held against the first of them.
    MemoryWatch(int64_t warmupFrame, uint64_t toleranceBytes)
        : warmupFrame_(warmupFrame), tolerance_(toleranceBytes)
    {
    }

    void Sample(int64_t frame);
    // Empty while flat, else a line saying where it grew.
    std::string Growth() const;
    const std::vector<RssSample>& Samples() const { return samples_; }

private:
    int64_t warmupFrame_;
    uint64_t tolerance_;
    std::vector<RssSample> samples_;
};
