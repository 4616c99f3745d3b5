// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Our one mixer: the current song with up to 64 one-shot sample voices over it, summed
// in integers (the voices through their own compressor first) and brought to 16 bits by
// the master bus, which never lets it reach full scale. Same calls, same output, on every
// machine.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/EffectsCompressor.h"
#include "sound/MasterBus.h"
#include "sound/Pcm.h"

namespace sound {

class Song;

class Mixer {
public:
    static constexpr int kMaxVoices = 64;

    // `voiceCount` is clamped to 1..kMaxVoices.
    Mixer(int mixRate, int voiceCount);

    int MixRate() const { return mixRate_; }
    int VoiceCount() const { return static_cast<int>(voices_.size()); }
    int BusyVoices() const;

    // Starts `sound` once from its first frame on a free voice, or else on the voice that
    // was started longest ago. Returns the voice, or -1 for a sound without frames.
    // `sound` must outlive its playing.
    int Play(const PcmSound& sound);
    // 0..255 for all voices; 160 and above play samples at their own level.
    void SetEffectsVolume(int volume);
    // The player's own levels over the game's volumes, 0..100 each (0 silences a bus).
    // A silenced song still plays on, so turning it up again comes in where it would be.
    void SetPlayerLevels(int musicPercent, int effectsPercent);

    // Restarts `song` from its beginning as the one song playing; `song` must outlive it.
    void PlaySong(Song& song);
    // Stops `song` if it is the one playing; any other song is left alone.
    void StopSong(const Song& song);
    const Song* CurrentSong() const { return song_; }

    // Forgets the song, every voice and what the master bus still holds.
    void StopAll();

    // Fills out.size() / 2 stereo frames. What is started now is heard LatencyFrames()
    // later: the master bus looks that far ahead.
    void Mix(std::span<std::int16_t> out);
    int LatencyFrames() const { return bus_.LatencyFrames(); }
    // Goes on exactly as Mix does but hands out the sums the master bus would take in:
    // the song and every voice at their gains, as wide as they add up.
    void MixSums(std::span<std::int32_t> out);

private:
    struct Voice {
        const PcmSound* sound = nullptr;  // null while free
        std::uint64_t position = 0;       // in source frames, 32.32 fixed point
        std::uint64_t step = 0;           // source frames per output frame, 32.32
        std::uint64_t startOrder = 0;
    };

    void SumBlock(std::size_t frames);
    void AddSong(std::size_t frames);
    void AddVoice(Voice& voice, std::size_t frames);

    int mixRate_;
    std::vector<Voice> voices_;
    std::uint64_t nextStartOrder_ = 0;
    int effectsGainQ16_ = 1 << 16;
    int musicLevelQ16_ = 1 << 16;
    int effectsLevelQ16_ = 1 << 16;
    Song* song_ = nullptr;
    EffectsCompressor effectsBus_;
    MasterBus bus_;
    // Work buffers for one block, sized once so that mixing never allocates.
    std::vector<std::int16_t> songBlock_;
    std::vector<std::int32_t> effects_;  // the voices, before their compressor and volume
    std::vector<std::int32_t> sum_;
};

}  // namespace sound
