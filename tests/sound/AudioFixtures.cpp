// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/AudioFixtures.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

namespace sound_test {

// Writes the low 16 bits, lowest byte first, and drops anything above them: 0x1234 becomes 34 12.
// The WAV builders below put their numbers together from this and AppendLe32, while the MOD
// builder needs AppendBe16.
void AppendLe16(Bytes& bytes, std::uint32_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value));
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low half first, so 0x12345678 becomes 78 56 34 12.
void AppendLe32(Bytes& bytes, std::uint32_t value)
{
    AppendLe16(bytes, value & 0xFFFF);
    AppendLe16(bytes, value >> 16);
}

namespace {

// Takes exactly four characters, so the tag must have at least four; that is why "fmt " is written
// with its space.
void AppendTag(Bytes& bytes, const std::string& tag)
{
    bytes.insert(bytes.end(), tag.begin(), tag.begin() + 4);
}

// High byte first, the order in which MOD files store their 16-bit numbers.
void AppendBe16(Bytes& bytes, std::uint16_t value)
{
    bytes.push_back(static_cast<std::uint8_t>(value >> 8));
    bytes.push_back(static_cast<std::uint8_t>(value));
}

}  // namespace

// Size fields are computed unless the caller gives one. A given size changes just the field and
// not the bytes that follow, so a test can build a file whose sizes are untrue.
Bytes Riff(const std::vector<Chunk>& chunks, std::optional<std::uint32_t> riffSize,
           const std::string& form)
{
    Bytes body;
    AppendTag(body, form);
    for (const Chunk& chunk : chunks) {
        AppendTag(body, chunk.id);
        AppendLe32(body, chunk.sizeField.value_or(static_cast<std::uint32_t>(chunk.body.size())));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        // Chunks start at even offsets. The padding byte counts towards the RIFF size but not the
        // chunk's own: a 3-byte body has size 3 and takes up 4 bytes.
        if (chunk.body.size() % 2 != 0) body.push_back(0);
    }
    Bytes file;
    AppendTag(file, "RIFF");
    AppendLe32(file, riffSize.value_or(static_cast<std::uint32_t>(body.size())));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

Bytes FmtBody(std::uint16_t tag, std::uint16_t channels, std::uint32_t rate, std::uint16_t bits,
              std::optional<std::uint16_t> blockAlign)
{
    // 16-bit stereo gives 2 * 16 / 8 = 4 bytes per frame. A given value also feeds the byte rate
    // below.
    const auto align = blockAlign.value_or(static_cast<std::uint16_t>(channels * bits / 8));
    Bytes body;
    AppendLe16(body, tag);
    AppendLe16(body, channels);
    AppendLe32(body, rate);
    AppendLe32(body, rate * align);
    AppendLe16(body, align);
    AppendLe16(body, bits);
    return body;
}

Bytes Pcm16(const std::vector<std::int16_t>& samples)
{
    Bytes bytes;
    // The cast keeps the bit pattern, so -2 is written as FE FF.
    for (std::int16_t s : samples) AppendLe16(bytes, static_cast<std::uint16_t>(s));
    return bytes;
}

// Format tag 1 is plain PCM. For stereo the samples are expected interleaved, left before right.
Bytes Wav16(int rate, int channels, const std::vector<std::int16_t>& samples)
{
    return Riff({{"fmt ", FmtBody(1, static_cast<std::uint16_t>(channels),
                                  static_cast<std::uint32_t>(rate), 16)},
                 {"data", Pcm16(samples)}});
}

// Builds a four-channel module with one pattern and one looping sample: 1084 bytes of header, 1024
// of pattern and 512 of sample data, 2620 in all.
Bytes TinyMod(bool short_)
{
    // MOD headers count sample lengths in 16-bit words, so this is 512 bytes.
    constexpr int kSampleWords = 256;
    constexpr std::uint16_t kPeriod = 428;
    Bytes mod(20, 0);  // title
    for (int i = 0; i < 31; ++i) {
        mod.insert(mod.end(), 22, 0);  // name
        const bool used = i == 0;
        AppendBe16(mod, used ? kSampleWords : 0);
        mod.push_back(0);                          // finetune
        mod.push_back(used ? 64 : 0);              // volume
        AppendBe16(mod, 0);                        // loop start
        AppendBe16(mod, used ? kSampleWords : 1);  // loop length: the whole sample
    }
    mod.push_back(1);    // song length in orders
    mod.push_back(127);  // restart position
    // The order table: the single order plays pattern 0, so exactly one pattern has to follow the
    // header.
    mod.insert(mod.end(), 128, 0);
    AppendTag(mod, "M.K.");

    // 64 rows of 4 channels with 4 bytes per cell.
    Bytes pattern(64 * 4 * 4, 0);
    // Row 0, channel 0: the sample at period 428, no effect.
    pattern[0] = static_cast<std::uint8_t>(kPeriod >> 8);
    pattern[1] = static_cast<std::uint8_t>(kPeriod & 0xFF);
    // The upper half of this byte is the low part of the sample number, which counts from 1; the
    // lower half is the effect, here none.
    pattern[2] = 1 << 4;
    // With the break the song ends after rows 0 to 3 instead of running through all 64.
    if (short_) {
        // Row 3, channel 1: pattern break, which ends a one-order song.
        const std::size_t at = (3 * 4 + 1) * 4;
        pattern[at + 2] = 0x0D;
    }
    mod.insert(mod.end(), pattern.begin(), pattern.end());

    for (int i = 0; i < 2 * kSampleWords; ++i) {
        // A square wave 64 samples long. The 512 samples hold eight whole waves, so the loop joins
        // without a break in the rhythm.
        const std::int8_t value = (i / 32) % 2 == 0 ? 100 : -100;
        mod.push_back(static_cast<std::uint8_t>(value));
    }
    return mod;
}

// The process id and test name keep tests running in parallel apart. A second ScratchDir in the
// same test would get the same folder and empty it.
ScratchDir::ScratchDir()
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "korvald_sound_" + std::to_string(::getpid());
    // There is no current test when this is built outside a running one.
    if (test) name += std::string("_") + test->test_suite_name() + "_" + test->name();
    for (char& c : name) {
        // Parameterised tests have slashes in their names, which would otherwise turn into nested
        // folders.
        if (c == '/') c = '_';
    }
    dir_ = std::filesystem::temp_directory_path() / name;
    // Process ids get reused, so a folder left by an earlier run may still be there.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
}

ScratchDir::~ScratchDir()
{
    std::error_code ignored;
    // The overload with an error code does not throw on a failed removal; an exception leaving a
    // destructor would end the whole test program.
    std::filesystem::remove_all(dir_, ignored);
}

// Replaces a file of the same name. The stream closes on return, so the caller can open the path
// at once.
std::string ScratchDir::Write(const std::string& name, const Bytes& bytes) const
{
    const std::string path = Path(name);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return path;
}

}  // namespace sound_test
