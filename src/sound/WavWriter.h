#pragma once
// Streams 16-bit stereo PCM into a WAV file. The header's sizes are brought up to date
// every so often and when the file is finished, so a file cut off by an early exit
// still reads as a shorter sound.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace sound {

class WavWriter {
public:
    // nullptr with a one-line reason in `error` when the file cannot be created.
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

private:
    WavWriter(std::FILE* file, std::string path);
    void WriteSizes();
    void Fail(const char* what);

    std::FILE* file_;
    std::string path_;
    std::uint32_t dataBytes_ = 0;
    int appendsSinceSizes_ = 0;
    std::vector<std::uint8_t> bytes_;
};

}  // namespace sound
