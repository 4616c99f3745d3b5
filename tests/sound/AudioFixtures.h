// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Small audio files made in the tests: WAV files chunk by chunk, a tiny MOD song, and a
// scratch folder to put them in.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/Files.h"

namespace sound_test {

using Bytes = std::vector<std::uint8_t>;

void AppendLe16(Bytes& bytes, std::uint32_t value);
void AppendLe32(Bytes& bytes, std::uint32_t value);

struct Chunk {
    Chunk(std::string id, Bytes body, std::optional<std::uint32_t> sizeField = {})
        : id(std::move(id)), body(std::move(body)), sizeField(sizeField)
    {
    }
    std::string id;  // four characters
    Bytes body;
    std::optional<std::uint32_t> sizeField;  // written instead of the body's size
};

// RIFF container around `chunks`, with odd-sized bodies padded. `riffSize` overrides
// the size field.
Bytes Riff(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> riffSize = {},
           const std::string& form = "WAVE");

// A 16-byte PCM fmt body; blockAlign defaults to the consistent value.
Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::optional<std::uint16_t> blockAlign = {});
Bytes Pcm16(const std::vector<std::int16_t>& samples);

// A plain 16-bit PCM WAV file.
Bytes Wav16(int rate, int channels, const std::vector<std::int16_t>& samples);

// A four-channel ProTracker song with one looping square-wave sample that sounds from
// the first row on. Short: it ends after four rows (0.48 s); otherwise one full
// pattern (7.68 s).
Bytes TinyMod(bool short_);

// A folder of its own for one test, removed with everything in it afterwards.
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    // Writes `bytes` to `name` in the folder and returns its path.
    std::string Write(const std::string& name, const Bytes& bytes) const;
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

}  // namespace sound_test
