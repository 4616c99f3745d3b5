// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/WavWriter.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace sound {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);

void PutLe16(std::uint8_t* at, std::uint32_t value)
{
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* at, std::uint32_t value)
{
    PutLe16(at, value & 0xFFFF);
    PutLe16(at + 2, value >> 16);
}

std::array<std::uint8_t, kHeaderBytes> Header(int sampleRate, std::uint32_t dataBytes)
{
    std::array<std::uint8_t, kHeaderBytes> h{};
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    std::memcpy(&h[0], "RIFF", 4);
    PutLe32(&h[4], kHeaderBytes - 8 + dataBytes);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    PutLe32(&h[16], 16);
    PutLe16(&h[20], 1);  // PCM
    PutLe16(&h[22], kChannels);
    PutLe32(&h[24], rate);
    PutLe32(&h[28], rate * kChannels * kBytesPerSample);
    PutLe16(&h[32], kChannels * kBytesPerSample);
    PutLe16(&h[34], 8 * kBytesPerSample);
    std::memcpy(&h[36], "data", 4);
    PutLe32(&h[40], dataBytes);
    return h;
}

}  // namespace

std::unique_ptr<WavWriter> WavWriter::Create(const std::string& path, int sampleRate,
                                             std::string& error)
{
    auto file = io::OutputFile::Create(path, true, error);
    if (!file) return nullptr;
    if (!file->Append(Header(sampleRate, 0))) {
        error = file->Error();
        return nullptr;
    }
    return std::unique_ptr<WavWriter>(new WavWriter(std::move(file)));
}

WavWriter::WavWriter(std::unique_ptr<io::OutputFile> file) : file_(std::move(file)) {}

WavWriter::~WavWriter() { Finish(); }

void WavWriter::Append(std::span<const std::int16_t> interleaved)
{
    if (!file_ || !error_.empty()) return;
    const std::size_t room = (kMaxDataBytes - dataBytes_) / (kChannels * kBytesPerSample);
    const std::size_t frames = std::min(interleaved.size() / kChannels, room);
    bytes_.resize(frames * kChannels * kBytesPerSample);
    for (std::size_t i = 0; i < frames * kChannels; ++i) {
        PutLe16(&bytes_[2 * i], static_cast<std::uint16_t>(interleaved[i]));
    }
    if (!file_->Append(bytes_)) {
        // The samples that did not fit are cut off; the header counts the rest.
        error_ = file_->Error() + "; the sound stops there";
        WriteSizes();
        return;
    }
    dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
    // At once, so that a render killed at any moment is a WAV of all it wrote (short of
    // the piece a kill may catch between these two writes, which the header leaves out).
    WriteSizes();
}

void WavWriter::Finish()
{
    if (!file_) return;
    WriteSizes();
    if (!file_->Close() && error_.empty()) error_ = file_->Error();
    file_.reset();
}

void WavWriter::WriteSizes()
{
    std::array<std::uint8_t, 4> riffSize{};
    std::array<std::uint8_t, 4> dataSize{};
    PutLe32(riffSize.data(), kHeaderBytes - 8 + dataBytes_);
    PutLe32(dataSize.data(), dataBytes_);
    if ((!file_->WriteAt(4, riffSize) || !file_->WriteAt(40, dataSize)) && error_.empty()) {
        error_ = file_->Error();
    }
}

}  // namespace sound
