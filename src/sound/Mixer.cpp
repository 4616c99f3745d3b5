// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/Mixer.h"

#include <algorithm>

#include "sound/Song.h"

namespace sound {
namespace {

// The work buffers hold exactly this many stereo frames, so longer requests are split: 2500 frames
// run as 1024, 1024 and 452.
constexpr std::size_t kBlockFrames = 1024;
constexpr int kMaxEffectsVolume = 255;
constexpr int kUnityGainQ16 = 1 << 16;

// Multiplies in 64 bits because a sum of 40000 at unity gain, 65536, already exceeds 32 bits. The
// shift rounds down: 1000 at half gain gives 500, but -1 stays -1.
std::int32_t ApplyGain(std::int32_t value, int gainQ16)
{
    return static_cast<std::int32_t>((static_cast<std::int64_t>(value) * gainQ16) >> 16);
}

}  // namespace

Mixer::Mixer(int mixRate, int voiceCount)
    : mixRate_(mixRate),
      voices_(static_cast<std::size_t>(std::clamp(voiceCount, 1, kMaxVoices))),
      effectsBus_(mixRate),
      bus_(mixRate),
      songBlock_(2 * kBlockFrames),
      effects_(2 * kBlockFrames),
      sum_(2 * kBlockFrames)
{
}

int Mixer::BusyVoices() const
{
    return static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound; }));
}

int Mixer::Play(const PcmSound& sound)
{
    // A rate of zero would give a step of zero, and the voice would sit on its first frame
    // forever.
    if (sound.FrameCount() == 0 || sound.sampleRate <= 0) return -1;
    auto voice = std::find_if(voices_.begin(), voices_.end(),
                              [](const Voice& v) { return v.sound == nullptr; });
    // With no voice free, the lowest startOrder marks the oldest one. It is overwritten on the
    // spot, so its old sound ends without a fade.
    if (voice == voices_.end()) {
        voice = std::min_element(
            voices_.begin(), voices_.end(),
            [](const Voice& a, const Voice& b) { return a.startOrder < b.startOrder; });
    }
    voice->sound = &sound;
    voice->position = 0;
    // A 22050 Hz sound in a 44100 Hz mix gets a step of 0.5, stored as 2^31, so each source frame
    // spans two output frames.
    voice->step =
        (static_cast<std::uint64_t>(sound.sampleRate) << 32) / static_cast<std::uint64_t>(mixRate_);
    voice->startOrder = nextStartOrder_++;
    return static_cast<int>(voice - voices_.begin());
}

void Mixer::SetEffectsVolume(int volume)
{
    // Lifted by 1.6 and capped at unity: the game's volume of 100 (gain 0.63) puts the
    // effects clearly over music at half level without clipping every overlap.
    const long long lifted = static_cast<long long>(std::clamp(volume, 0, kMaxEffectsVolume)) *
                             kUnityGainQ16 * 16 / (10 * kMaxEffectsVolume);
    // Volume 100 gives 41120 and 159 gives 65381; 160 would give 65793 and is the first to be
    // capped at 65536.
    effectsGainQ16_ = static_cast<int>(std::min<long long>(lifted, kUnityGainQ16));
}

void Mixer::SetPlayerLevels(int musicPercent, int effectsPercent)
{
    musicLevelQ16_ = std::clamp(musicPercent, 0, 100) * kUnityGainQ16 / 100;
    effectsLevelQ16_ = std::clamp(effectsPercent, 0, 100) * kUnityGainQ16 / 100;
}

void Mixer::PlaySong(Song& song)
{
    song.Restart();
    song_ = &song;
}

void Mixer::StopSong(const Song& song)
{
    if (song_ == &song) song_ = nullptr;
}

void Mixer::StopAll()
{
    // The volumes, the player levels and nextStartOrder_ survive. The buses must be reset too, or
    // sound from before the stop would still come out of their history.
    song_ = nullptr;
    for (Voice& voice : voices_) voice = Voice{};
    effectsBus_.Reset();
    bus_.Reset();
}

void Mixer::Mix(std::span<std::int16_t> out)
{
    const std::size_t frames = out.size() / 2;
    for (std::size_t done = 0; done < frames; done += kBlockFrames) {
        const std::size_t count = std::min(kBlockFrames, frames - done);
        SumBlock(count);
        bus_.Process(std::span(sum_).first(2 * count), out.subspan(2 * done, 2 * count));
    }
    // An odd last element belongs to no frame, so it is zeroed rather than left with whatever the
    // caller had there.
    if (out.size() % 2 != 0) out.back() = 0;
}

// Moves the song, the voices and the effects bus on as Mix does, but bus_ never takes in these
// frames. A caller that alternates between the two leaves gaps in what the master bus hears.
void Mixer::MixSums(std::span<std::int32_t> out)
{
    const std::size_t frames = out.size() / 2;
    for (std::size_t done = 0; done < frames; done += kBlockFrames) {
        const std::size_t count = std::min(kBlockFrames, frames - done);
        SumBlock(count);
        std::copy_n(sum_.begin(), 2 * count, out.begin() + static_cast<std::ptrdiff_t>(2 * done));
    }
    if (out.size() % 2 != 0) out.back() = 0;
}

// Takes at most kBlockFrames frames. Both sum_ and effects_ are cleared first because the song and
// voices add to what is there. Even 64 voices at full 16-bit scale add up to about 2.1 million,
// far inside 32 bits.
void Mixer::SumBlock(std::size_t frames)
{
    std::fill_n(sum_.begin(), 2 * frames, 0);
    if (song_) AddSong(frames);
    // The voices meet on their own bus at their samples' level; the effects volume comes
    // after it, so that the pile-ups it turns down are the same at any volume.
    std::fill_n(effects_.begin(), 2 * frames, 0);
    for (Voice& voice : voices_) {
        if (voice.sound) AddVoice(voice, frames);
    }
    const auto effects = std::span(effects_).first(2 * frames);
    effectsBus_.Process(effects);
    // Two unity gains multiply to 2^32, hence the 64-bit product. Volume 100 with the player at 50
    // percent gives 41120 * 32768 >> 16 = 20560.
    const int gain =
        static_cast<int>(static_cast<std::int64_t>(effectsGainQ16_) * effectsLevelQ16_ >> 16);
    for (std::size_t i = 0; i < effects.size(); ++i) sum_[i] += ApplyGain(effects[i], gain);
}

void Mixer::AddSong(std::size_t frames)
{
    // Rendered even when the gain is zero, since rendering is what moves the song's position on.
    const std::size_t rendered = song_->Render(mixRate_, std::span(songBlock_).first(2 * frames));
    const int gain =
        static_cast<int>(static_cast<std::int64_t>(song_->GainQ16()) * musicLevelQ16_ >> 16);
    // Stops at the rendered frames; beyond them songBlock_ still holds samples from an earlier
    // block.
    for (std::size_t i = 0; i < 2 * rendered; ++i) sum_[i] += ApplyGain(songBlock_[i], gain);
    // A song that does not loop has played out.
    if (rendered < frames) song_ = nullptr;
}

void Mixer::AddVoice(Voice& voice, std::size_t frames)
{
    const PcmSound& sound = *voice.sound;
    const std::size_t length = sound.FrameCount();
    const std::size_t channels = static_cast<std::size_t>(sound.channels);
    for (std::size_t i = 0; i < frames; ++i) {
        const std::size_t index = static_cast<std::size_t>(voice.position >> 32);
        // A sound that ends inside the block frees its voice here, and the rest of the block gets
        // nothing from it.
        if (index >= length) {
            voice.sound = nullptr;
            return;
        }
        // Linear interpolation toward the next frame; the last frame holds its value.
        const std::int64_t fraction = static_cast<std::int64_t>((voice.position >> 16) & 0xFFFF);
        const std::size_t next = index + 1 < length ? index + 1 : index;
        for (std::size_t c = 0; c < 2; ++c) {
            // A mono sound goes to both sides at full level; a stereo one keeps its own left and
            // right.
            const std::size_t source = channels == 1 ? 0 : c;
            const std::int32_t a = sound.samples[index * channels + source];
            const std::int32_t b = sound.samples[next * channels + source];
            // Halfway between samples 100 and 200 the fraction is 32768, which gives 150.
            const auto value = static_cast<std::int32_t>(a + (((b - a) * fraction) >> 16));
            effects_[2 * i + c] += value;
        }
        voice.position += voice.step;
    }
    // Without this, a sound ending exactly with the block would keep its voice until the next one,
    // and Play could take over a sounding voice instead of this finished one.
    if ((voice.position >> 32) >= length) voice.sound = nullptr;
}

}  // namespace sound
