// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Plays a game's sound calls again, from the Sounds lists of its trace, through the very
// sound system the game uses, 20 ms a frame: the whole mix, or the music or the effects
// alone. The mix comes out byte for byte as the game's own --audio-out render.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace mixmeter {

// The sound calls of each frame, as the trace writes them ("FSOUND_PlaySound(BoomSample)").
using FrameCues = std::vector<std::vector<std::string>>;

// The Sounds list of every trace line, in order. nullopt with a one-line reason in
// `error` when a line has no readable Sounds list.
std::optional<FrameCues> ReadTraceCues(const std::string& traceText, std::string& error);

enum class Stem {
    Mix,      // everything
    Music,    // the songs alone: sample starts are skipped
    Effects,  // the samples alone: songs are never started
};

struct Render {
    int sampleRate = 0;
    std::vector<std::int16_t> stereo;  // interleaved
    // Stretches in stereo frames, [begin, end), while the game's song played: play itself.
    std::vector<std::pair<std::size_t, std::size_t>> play;

    // The frames of every play stretch, one after the other.
    std::vector<std::int16_t> PlayOnly() const;
};

// Replays `cues` (frame 0 holds the start-up calls; each later frame is mixed after its
// calls) with the songs and samples read from `artDir`. nullopt with a one-line reason in
// `error` for a call it does not know or a sound that does not load.
std::optional<Render> Replay(const FrameCues& cues, const std::filesystem::path& artDir, Stem stem,
                             std::string& error);

}  // namespace mixmeter
