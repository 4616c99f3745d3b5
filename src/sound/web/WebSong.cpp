// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Songs in a browser: libopenmpt renders them ahead of time on the desktop, the page
// decodes the compressed file while the game starts and fills in the frames. The song's
// file in the game's folder is a small header:
//   "KVPCM001", then little-endian u32 rate, u32 frame count, u32 loop start frame and
//   u32 id, the number the page fills the song's frames by.
// Until the page has filled them the song holds its place at the start, silent.
#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "sound/Song.h"

namespace sound {
namespace {

constexpr char kMagic[] = "KVPCM001";
constexpr std::size_t kMagicBytes = 8;
constexpr std::size_t kHeaderBytes = kMagicBytes + 16;
// Two hours of stereo at 48 kHz: more is not a song of ours.
constexpr std::uint32_t kMaxFrames = 2u * 3600 * 48000;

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
    bool filled = false;
    std::uint32_t id = 0;
    std::uint32_t expectedFrames = 0;  // the frames are made room for when they come

    std::uint64_t FrameCount() const { return frames.size() / 2; }
};

namespace {

// The songs waiting for, or holding, the page's frames, by id.
std::map<std::uint32_t, Song::Decoder*>& Registry()
{
    static std::map<std::uint32_t, Song::Decoder*> songs;
    return songs;
}

}  // namespace

void Song::DecoderDeleter::operator()(Decoder* decoder) const
{
    auto found = Registry().find(decoder->id);
    if (found != Registry().end() && found->second == decoder) Registry().erase(found);
    delete decoder;
}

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
    decoder->id = ReadU32(bytes, kMagicBytes + 12);
    if (decoder->rate == 0 || frameCount > kMaxFrames ||
        (frameCount > 0 && decoder->loopStart >= frameCount)) {
        error = "a decoded song with a broken header";
        return nullptr;
    }
    decoder->expectedFrames = frameCount;
    Registry()[decoder->id] = decoder.get();
    return std::unique_ptr<Song>(new Song(decoder.release()));
}

void Song::Restart() { decoder_->position = 0; }

void Song::SetLooping(bool looping) { decoder_->looping = looping; }

double Song::DurationSeconds() const
{
    return static_cast<double>(decoder_->expectedFrames) / decoder_->rate;
}

std::size_t Song::Render(int sampleRate, std::span<std::int16_t> interleaved)
{
    Decoder& d = *decoder_;
    if (d.expectedFrames == 0 || sampleRate <= 0) return 0;
    const std::uint64_t count = d.FrameCount();
    if (!d.filled) {
        std::fill(interleaved.begin(), interleaved.end(), std::int16_t{0});
        return interleaved.size() / 2;
    }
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

namespace sound {
namespace {

Song::Decoder* Waiting(std::uint32_t id)
{
    auto found = Registry().find(id);
    return found == Registry().end() || found->second->filled ? nullptr : found->second;
}

std::vector<float>& Scratch()
{
    static std::vector<float> scratch;
    return scratch;
}

std::int16_t ToPcm16(float value)
{
    return static_cast<std::int16_t>(
        std::nearbyint(std::clamp(value * 32767.0f, -32768.0f, 32767.0f)));
}

}  // namespace
}  // namespace sound

// Room for `frames` left then `frames` right samples of the page's decoded song, as
// floats; the page copies a piece of a song there and calls korvald_web_song_convert.
extern "C" EMSCRIPTEN_KEEPALIVE float* korvald_web_song_scratch(std::uint32_t frames)
{
    sound::Scratch().resize(std::size_t{frames} * 2);
    return sound::Scratch().data();
}

// Converts the `count` frames in the scratch room into song `id`'s frames from `first` on.
extern "C" EMSCRIPTEN_KEEPALIVE void korvald_web_song_convert(std::uint32_t id, std::uint32_t first,
                                                              std::uint32_t count)
{
    sound::Song::Decoder* song = sound::Waiting(id);
    if (song == nullptr || sound::Scratch().size() < std::size_t{count} * 2) return;
    if (song->frames.empty()) song->frames.assign(std::size_t{song->expectedFrames} * 2, 0);
    if (first >= song->expectedFrames) return;
    count = std::min(count, song->expectedFrames - first);
    const float* left = sound::Scratch().data();
    const float* right = left + sound::Scratch().size() / 2;
    std::int16_t* out = song->frames.data() + std::size_t{first} * 2;
    for (std::uint32_t i = 0; i < count; ++i) {
        out[2 * i] = sound::ToPcm16(left[i]);
        out[2 * i + 1] = sound::ToPcm16(right[i]);
    }
}

// The page has converted all of song `id`: it plays from its start.
extern "C" EMSCRIPTEN_KEEPALIVE void korvald_web_song_filled(std::uint32_t id)
{
    sound::Song::Decoder* song = sound::Waiting(id);
    if (song == nullptr) return;
    if (song->frames.empty()) song->frames.assign(std::size_t{song->expectedFrames} * 2, 0);
    song->filled = true;
    song->position = 0;
}
