// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "WavWriter.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace audio {

namespace {

// Appends the low 16 bits of `value`, low byte first as WAV requires, whatever the byte order of
// the host.
void Put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Low half first, so 0x12345678 becomes 78 56 34 12.
void Put32(std::vector<uint8_t>& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, std::string_view tag)
{
    out.insert(out.end(), tag.begin(), tag.end());
}

}  // namespace

std::vector<uint8_t> EncodeWavMono16(std::span<const float> pcm, int sampleRate)
{
    constexpr uint32_t kBytesPerSample = 2;
    const auto dataBytes = static_cast<uint32_t>(pcm.size() * kBytesPerSample);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out the 8 bytes of tag and size before it: 100 samples give 200 data
    // bytes, 236 here and a file of 244.
    Put32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate) * kBytesPerSample);
    Put16(out, kBytesPerSample);
    Put16(out, 16);
    PutTag(out, "data");
    Put32(out, dataBytes);
    for (float v : pcm) {
        // Scaling by 32767 keeps 1.0 in range; clamping comes before the narrowing cast, which
        // would otherwise wrap loud samples around.
        const long q = std::clamp(std::lround(static_cast<double>(v) * 32767.0), -32768L, 32767L);
        Put16(out, static_cast<uint16_t>(static_cast<int16_t>(q)));
    }
    return out;
}

}  // namespace audio
