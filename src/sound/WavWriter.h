// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Streams 16-bit stereo PCM into a WAV file. The header's sizes are brought up to date
// after every piece of sound written, so a file cut off by a kill, an early exit or a
// full disk still reads as the sound it holds.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "io/OutputFile.h"

namespace sound {

class WavWriter {
public:
    // nullptr with a one-line message naming the file in `error` when the file cannot be
    // created (a missing folder, a folder or device at the path, a full disk).
    static std::unique_ptr<WavWriter> Create(const std::string& path, int sampleRate,
                                             std::string& error);
    ~WavWriter();
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends interleaved stereo samples. After a write error, or once the file holds all
    // a WAV header can count, further samples are dropped.
    void Append(std::span<const std::int16_t> interleaved);
    // Writes the final sizes and closes the file.
    void Finish();
    // The first failure, one line naming the file; empty while all is well.
    const std::string& Error() const { return error_; }

private:
    explicit WavWriter(std::unique_ptr<io::OutputFile> file);
    void WriteSizes();

    std::unique_ptr<io::OutputFile> file_;
    std::uint32_t dataBytes_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::string error_;
};

}  // namespace sound
