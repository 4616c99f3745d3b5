#include "sound/WavWriter.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <utility>

namespace sound {
namespace {

constexpr int kChannels = 2;
constexpr int kBytesPerSample = 2;
constexpr std::uint32_t kHeaderBytes = 44;
// The RIFF size field counts everything after its own 8 bytes.
constexpr std::uint32_t kMaxDataBytes = 0xFFFFFFFFu - (kHeaderBytes - 8);
// Appends between header updates: one second of 20 ms frames.
constexpr int kAppendsPerSizeUpdate = 50;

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
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = path + ": cannot create: " + std::strerror(errno);
        return nullptr;
    }
    const auto header = Header(sampleRate, 0);
    if (std::fwrite(header.data(), 1, header.size(), file) != header.size()) {
        error = path + ": cannot write: " + std::strerror(errno);
        std::fclose(file);
        return nullptr;
    }
    return std::unique_ptr<WavWriter>(new WavWriter(file, path));
}

WavWriter::WavWriter(std::FILE* file, std::string path) : file_(file), path_(std::move(path)) {}

WavWriter::~WavWriter() { Finish(); }

void WavWriter::Append(std::span<const std::int16_t> interleaved)
{
    if (!file_) return;
    const std::size_t room = (kMaxDataBytes - dataBytes_) / (kChannels * kBytesPerSample);
    const std::size_t frames = std::min(interleaved.size() / kChannels, room);
    bytes_.resize(frames * kChannels * kBytesPerSample);
    for (std::size_t i = 0; i < frames * kChannels; ++i) {
        PutLe16(&bytes_[2 * i], static_cast<std::uint16_t>(interleaved[i]));
    }
    if (std::fwrite(bytes_.data(), 1, bytes_.size(), file_) != bytes_.size()) {
        Fail("cannot write");
        return;
    }
    dataBytes_ += static_cast<std::uint32_t>(bytes_.size());
    if (++appendsSinceSizes_ >= kAppendsPerSizeUpdate) WriteSizes();
}

void WavWriter::Finish()
{
    if (!file_) return;
    WriteSizes();
    if (file_ && std::fclose(file_) != 0) {
        std::cerr << "sound: " << path_ << ": cannot finish: " << std::strerror(errno) << '\n';
    }
    file_ = nullptr;
}

void WavWriter::WriteSizes()
{
    appendsSinceSizes_ = 0;
    // The samples reach the file before the sizes that count them.
    std::array<std::uint8_t, 4> riffSize{};
    std::array<std::uint8_t, 4> dataSize{};
    PutLe32(riffSize.data(), kHeaderBytes - 8 + dataBytes_);
    PutLe32(dataSize.data(), dataBytes_);
    const bool ok = std::fflush(file_) == 0 && std::fseek(file_, 4, SEEK_SET) == 0 &&
                    std::fwrite(riffSize.data(), 1, 4, file_) == 4 &&
                    std::fseek(file_, 40, SEEK_SET) == 0 &&
                    std::fwrite(dataSize.data(), 1, 4, file_) == 4 && std::fflush(file_) == 0 &&
                    std::fseek(file_, 0, SEEK_END) == 0;
    if (!ok) Fail("cannot update the header");
}

void WavWriter::Fail(const char* what)
{
    std::cerr << "sound: " << path_ << ": " << what << ": " << std::strerror(errno)
              << "; the rest of the sound is not written\n";
    std::fclose(file_);
    file_ = nullptr;
}

}  // namespace sound
