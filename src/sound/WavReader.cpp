// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/WavReader.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace sound {
namespace {

// Turns the bytes of a WAV file into 16-bit samples. ReadWav checks the RIFF header and walks the
// chunks, ParseFormat accepts or refuses the fmt body, and Decode converts the data. Decoding
// waits until the walk is over, so the data chunk may come before fmt. Le16, Le32 and HasTag check
// no bounds themselves: their callers make sure of the length first.
constexpr std::uint32_t kMaxSampleRate = 1'000'000;
constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The tail shared by every WAVE sub-format GUID; PCM's starts with 01 00.
constexpr std::array<std::uint8_t, 14> kSubFormatGuidTail = {
    0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

// Needs at + 2 <= bytes.size(). The bytes 44 AC read as 0xAC44, which is 44100.
std::uint16_t Le16(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

// Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
// shifted into the sign bit.
std::uint32_t Le32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) |
           (static_cast<std::uint32_t>(bytes[at + 1]) << 8) |
           (static_cast<std::uint32_t>(bytes[at + 2]) << 16) |
           (static_cast<std::uint32_t>(bytes[at + 3]) << 24);
}

// The array type admits only four-character literals, so "fmt " needs its trailing space; the
// closing zero is not compared.
bool HasTag(std::span<const std::uint8_t> bytes, std::size_t at, const char (&tag)[5])
{
    return std::memcmp(bytes.data() + at, tag, 4) == 0;
}

struct Format {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;

    // Bytes in one frame over all channels: 16-bit stereo gives 2 * 2 = 4. After ParseFormat this
    // is 1, 2 or 4, never 0, so Decode can divide by it.
    std::size_t FrameBytes() const
    {
        return static_cast<std::size_t>(channels) * static_cast<std::size_t>(bitsPerSample / 8);
    }
};

std::optional<Format> ParseFormat(std::span<const std::uint8_t> body, std::string& error)
{
    if (body.size() < 16) {
        error = "fmt chunk is shorter than 16 bytes";
        return std::nullopt;
    }
    const std::uint16_t tag = Le16(body, 0);
    const std::uint16_t channels = Le16(body, 2);
    const std::uint32_t sampleRate = Le32(body, 4);
    const std::uint16_t blockAlign = Le16(body, 12);
    const std::uint16_t bits = Le16(body, 14);

    bool pcm = tag == kFormatPcm;
    // An extensible chunk names its real format in a 16-byte GUID: two bytes of tag, then the
    // shared tail. The size is tested first, since 24 + 16 = 40 bytes must be there before they
    // are read.
    if (tag == kFormatExtensible) {
        // The sub-format GUID sits at offset 24 of an extensible fmt chunk.
        pcm = body.size() >= 40 && Le16(body, 24) == kFormatPcm &&
              std::equal(kSubFormatGuidTail.begin(), kSubFormatGuidTail.end(), body.begin() + 26);
    }
    if (!pcm) {
        error = "unsupported format tag " + std::to_string(tag) + " (only PCM)";
        return std::nullopt;
    }
    if (channels == 0) {
        error = "channel count is 0";
        return std::nullopt;
    }
    if (channels > 2) {
        error = std::to_string(channels) + " channels (only mono or stereo)";
        return std::nullopt;
    }
    if (sampleRate == 0) {
        error = "sample rate is 0";
        return std::nullopt;
    }
    // This limit also keeps the cast to int below in range.
    if (sampleRate > kMaxSampleRate) {
        error = "sample rate " + std::to_string(sampleRate) + " is too high";
        return std::nullopt;
    }
    if (bits != 8 && bits != 16) {
        error = std::to_string(bits) + "-bit samples (only 8 or 16)";
        return std::nullopt;
    }
    Format format{channels, static_cast<int>(sampleRate), bits};
    // Decode steps through tightly packed frames, so a file with padding inside its frames is
    // refused rather than read out of step.
    if (blockAlign != format.FrameBytes()) {
        error = "block align " + std::to_string(blockAlign) + " does not match " +
                std::to_string(channels) + " channels of " + std::to_string(bits) + " bits";
        return std::nullopt;
    }
    return format;
}

PcmSound Decode(const Format& format, std::span<const std::uint8_t> data)
{
    PcmSound sound;
    sound.sampleRate = format.sampleRate;
    sound.channels = format.channels;
    // Rounds down to whole frames: 10 bytes of 16-bit stereo give 2 frames, and the last 2 bytes
    // are dropped.
    const std::size_t frames = data.size() / format.FrameBytes();
    const std::size_t count = frames * static_cast<std::size_t>(format.channels);
    sound.samples.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (format.bitsPerSample == 8) {
            // 8-bit samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255
            // becomes 32512, all within 16 bits.
            sound.samples[i] = static_cast<std::int16_t>((data[i] - 128) * 256);
        } else {
            sound.samples[i] = static_cast<std::int16_t>(Le16(data, 2 * i));
        }
    }
    return sound;
}

}  // namespace

std::optional<PcmSound> ReadWav(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (bytes.size() < 12) {
        error = "file is too short for a RIFF header";
        return std::nullopt;
    }
    if (!HasTag(bytes, 0, "RIFF")) {
        error = "not a RIFF file";
        return std::nullopt;
    }
    if (!HasTag(bytes, 8, "WAVE")) {
        error = "RIFF file is not WAVE";
        return std::nullopt;
    }
    // Added in 64 bits, because a size field near 0xFFFFFFFF would wrap round in 32.
    const std::uint64_t riffEnd = 8 + static_cast<std::uint64_t>(Le32(bytes, 4));
    // With this and the length check above, `end` is at least 12, where the walk starts.
    if (riffEnd < 12) {
        error = "RIFF size is smaller than its header";
        return std::nullopt;
    }
    // A file shorter than its RIFF size is walked as far as it goes.
    const std::size_t end =
        static_cast<std::size_t>(std::min<std::uint64_t>(riffEnd, bytes.size()));

    std::optional<Format> format;
    std::optional<std::span<const std::uint8_t>> data;
    std::size_t pos = 12;
    // `pos` never passes `end`, as it only moves to a `next` below it, so the unsigned subtraction
    // cannot wrap. Fewer than 8 bytes left cannot hold a chunk header.
    while (end - pos >= 8) {
        const std::uint64_t size = Le32(bytes, pos + 4);
        const std::size_t bodyStart = pos + 8;
        const std::uint64_t available = end - bodyStart;
        const bool cutShort = size > available;
        if (HasTag(bytes, pos, "fmt ")) {
            if (format) {
                error = "more than one fmt chunk";
                return std::nullopt;
            }
            if (cutShort) {
                error = "fmt chunk runs past the end of the file";
                return std::nullopt;
            }
            format = ParseFormat(bytes.subspan(bodyStart, size), error);
            if (!format) return std::nullopt;
        } else if (HasTag(bytes, pos, "data") && !data) {
            // Only the first data chunk counts; later ones are stepped over like unknown chunks.
            data = bytes.subspan(bodyStart, std::min(size, available));
        }
        // Chunks of odd size are followed by one pad byte.
        const std::uint64_t next = bodyStart + size + (size & 1);
        // A 5-byte chunk at 12 has its body at 20 and the next chunk at 20 + 5 + 1 = 26. `next` is
        // still 64-bit here and is narrowed only once it is known to lie below `end`.
        if (cutShort || next >= end) break;
        pos = static_cast<std::size_t>(next);
    }

    if (!format) {
        error = "no fmt chunk";
        return std::nullopt;
    }
    if (!data) {
        error = "no data chunk";
        return std::nullopt;
    }
    // Less than one whole frame is refused, so a sound that is returned has at least one.
    if (data->size() < format->FrameBytes()) {
        error = "data chunk holds no samples";
        return std::nullopt;
    }
    return Decode(*format, *data);
}

}  // namespace sound
