// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// One song with the volume and looping the game sets: a module rendered by libopenmpt on
// the desktop, the same song rendered ahead of time and decoded by the page in a browser.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace sound {

class Song {
public:
    struct Decoder;  // what renders the frames: each build has its own

    // nullptr with a one-line reason in `error` when `bytes` cannot be played.
    static std::unique_ptr<Song> Load(std::span<const std::uint8_t> bytes, std::string& error);

    // Back to the very beginning.
    void Restart();
    // On: repeat forever. Off: end after one pass.
    void SetLooping(bool looping);
    // 0..256, where 127 is about half.
    void SetVolume(int volume);
    // The volume as a gain in 1/65536 units: music sits under the effects.
    int GainQ16() const { return gainQ16_; }
    double DurationSeconds() const;

    // Renders up to interleaved.size() / 2 stereo frames at `sampleRate`. Returns how many
    // were written; fewer than asked once a song that does not loop has ended.
    std::size_t Render(int sampleRate, std::span<std::int16_t> interleaved);

private:
    struct DecoderDeleter {
        void operator()(Decoder* decoder) const;
    };
    explicit Song(Decoder* decoder);

    std::unique_ptr<Decoder, DecoderDeleter> decoder_;
    int gainQ16_ = 0;
};

}  // namespace sound
