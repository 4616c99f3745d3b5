// Songs in a browser: libopenmpt renders them ahead of time on the desktop, the page
// decodes the compressed file and hands us the frames in a small container:
//   "KVPCM001", then little-endian u32 rate, u32 frame count, u32 loop start frame,
//   then the frames as interleaved 16-bit stereo.
#include <algorithm>
#include <cstring>
#include <vector>

#include "sound/Song.h"

namespace sound {
namespace {

constexpr int kMaxVolume = 256;
constexpr int kUnityGainQ16 = 1 << 16;
constexpr char kMagic[] = "KVPCM001";
constexpr std::size_t kMagicBytes = 8;
constexpr std::size_t kHeaderBytes = kMagicBytes + 12;

std::uint32_t ReadU32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return std::uint32_t{bytes[at]} | std::uint32_t{bytes[at + 1]} << 8 |
           std::uint32_t{bytes[at + 2]} << 16 | std::uint32_t{bytes[at + 3]} << 24;
}

}  // namespace

struct Song::Decoder {
    std::uint32_t rate = 0;
    std::uint32_t loopStart = 0;
    std::vector<std::int16_t> frames;  // interleaved stereo
    std::uint64_t position = 0;        // in source frames, 32.32 fixed point
    bool looping = false;

    std::uint64_t FrameCount() const { return frames.size() / 2; }
};

void Song::DecoderDeleter::operator()(Decoder* decoder) const { delete decoder; }

Song::Song(Decoder* decoder) : decoder_(decoder) { SetVolume(kMaxVolume); }

std::unique_ptr<Song> Song::Load(std::span<const std::uint8_t> bytes, std::string& error)
{
    if (bytes.size() < kHeaderBytes || std::memcmp(bytes.data(), kMagic, kMagicBytes) != 0) {
        error = "not a song the page has decoded";
        return nullptr;
    }
    auto decoder = std::make_unique<Decoder>();
    decoder->rate = ReadU32(bytes, kMagicBytes);
    const std::uint32_t frameCount = ReadU32(bytes, kMagicBytes + 4);
    decoder->loopStart = ReadU32(bytes, kMagicBytes + 8);
    const std::size_t dataBytes = bytes.size() - kHeaderBytes;
    if (decoder->rate == 0 || dataBytes / 4 < frameCount ||
        (frameCount > 0 && decoder->loopStart >= frameCount)) {
        error = "a decoded song with a broken header";
        return nullptr;
    }
    decoder->frames.resize(std::size_t{frameCount} * 2);
    std::memcpy(decoder->frames.data(), bytes.data() + kHeaderBytes, decoder->frames.size() * 2);
    return std::unique_ptr<Song>(new Song(decoder.release()));
}

void Song::Restart() { decoder_->position = 0; }

void Song::SetLooping(bool looping) { decoder_->looping = looping; }

void Song::SetVolume(int volume)
{
    gainQ16_ = std::clamp(volume, 0, kMaxVolume) * kUnityGainQ16 / kMaxVolume;
}

double Song::DurationSeconds() const
{
    return static_cast<double>(decoder_->FrameCount()) / decoder_->rate;
}

std::size_t Song::Render(int sampleRate, std::span<std::int16_t> interleaved)
{
    Decoder& d = *decoder_;
    const std::uint64_t count = d.FrameCount();
    if (count == 0 || sampleRate <= 0) return 0;
    const std::uint64_t step = (std::uint64_t{d.rate} << 32) / static_cast<unsigned>(sampleRate);
    const std::uint64_t end = count << 32;
    std::size_t written = 0;
    const std::size_t wanted = interleaved.size() / 2;
    while (written < wanted) {
        if (d.position >= end) {
            if (!d.looping) break;
            d.position = std::uint64_t{d.loopStart} << 32;
        }
        const std::size_t at = static_cast<std::size_t>(d.position >> 32) * 2;
        interleaved[written * 2] = d.frames[at];
        interleaved[written * 2 + 1] = d.frames[at + 1];
        ++written;
        d.position += step;
    }
    return written;
}

}  // namespace sound
