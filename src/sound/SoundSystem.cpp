// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/SoundSystem.h"

#include <algorithm>
#include <span>

#include "sound/SystemState.h"

namespace sound {
namespace detail {

// The one instance is built on the first call. If Shutdown never ran, program exit destroys the
// members in reverse order of declaration, so the device still goes before the mixer, and the
// mixer before the samples and songs.
SystemState& State()
{
    static SystemState state;
    return state;
}

// Compares addresses only and never reads through `song`, so callers may pass any pointer and test
// the result; null gives nullptr.
FMUSIC_MODULE* SystemState::Find(const FMUSIC_MODULE* song) const
{
    auto it = std::find_if(songs.begin(), songs.end(),
                           [&](const auto& owned) { return owned.get() == song; });
    return it != songs.end() ? it->get() : nullptr;
}

FSOUND_SAMPLE* SystemState::Find(const FSOUND_SAMPLE* sample) const
{
    auto it = std::find_if(samples.begin(), samples.end(),
                           [&](const auto& owned) { return owned.get() == sample; });
    return it != samples.end() ? it->get() : nullptr;
}

// A bus switched off is sent as 0 while its stored volume stays: music off at 80 sends 0, and
// switching it on again sends 80.
void SystemState::ApplyLevels()
{
    if (!mixer) return;
    MixerLock lock(*this);
    mixer->SetPlayerLevels(levels.music ? levels.musicVolume : 0,
                           levels.effects ? levels.effectsVolume : 0);
}

}  // namespace detail

using detail::MixerLock;
using detail::State;

void Configure(Output output, const std::string& wavPath)
{
    // The last run's error outlives Shutdown, so it is dropped here, or OutputError would go on
    // reporting it.
    State().output = output;
    State().wavPath = wavPath;
    State().outputError.clear();
}

void ShowLibraryMessages(bool shown) { State().libraryMessages = shown; }

bool LibraryMessagesShown() { return State().libraryMessages; }

void SetPlayerLevels(const PlayerLevels& levels)
{
    // Stored first because ApplyLevels reads them from the state; without a mixer, storing is all
    // that happens.
    State().levels = levels;
    State().ApplyLevels();
}

PlayerLevels CurrentPlayerLevels() { return State().levels; }

std::vector<Cue> TakeCues() { return State().cues.Take(); }

void RenderFrame()
{
    auto& state = State();
    if (!state.wav || !state.mixer) return;
    // 20 ms of sound: 882 frames at 44100 Hz.
    const int frames = state.mixer->MixRate() / 50;
    // Two values per frame, 1764 for 882 frames; at an unchanged rate later calls reuse the same
    // storage.
    state.frameBuffer.resize(2 * static_cast<std::size_t>(frames));
    state.mixer->Mix(state.frameBuffer);
    state.wav->Append(state.frameBuffer);
}

std::string OutputError()
{
    const auto& state = State();
    // A stored error comes before the writer's own; once Shutdown has dropped the writer, only the
    // stored one is left.
    if (!state.outputError.empty() || !state.wav) return state.outputError;
    return state.wav->Error();
}

bool Loaded(const FMUSIC_MODULE* song)
{
    const FMUSIC_MODULE* found = State().Find(song);
    // False both for an unknown handle and for a known one whose song did not load.
    return found && found->song;
}

bool Loaded(const FSOUND_SAMPLE* sample)
{
    const FSOUND_SAMPLE* found = State().Find(sample);
    return found && found->pcm;
}

double DurationSeconds(const FMUSIC_MODULE* song)
{
    auto& state = State();
    const FMUSIC_MODULE* found = state.Find(song);
    if (!found || !found->song) return 0.0;
    // The audio thread may be rendering this very song.
    MixerLock lock(state);
    return found->song->DurationSeconds();
}

void Mix(int16_t* out, int frames)
{
    // A negative count would become a huge size in the cast below.
    if (!out || frames <= 0) return;
    const std::span<std::int16_t> samples(out, 2 * static_cast<std::size_t>(frames));
    auto& state = State();
    MixerLock lock(state);
    if (state.mixer) {
        state.mixer->Mix(samples);
    } else {
        // Without a mixer the caller still gets a fully written buffer, of silence.
        std::fill(samples.begin(), samples.end(), std::int16_t{0});
    }
}

void MixSums(int32_t* out, int frames)
{
    if (!out || frames <= 0) return;
    const std::span<std::int32_t> sums(out, 2 * static_cast<std::size_t>(frames));
    auto& state = State();
    MixerLock lock(state);
    if (state.mixer) {
        // Advances the same song and voices as Mix, so a stretch taken here is not heard there
        // again.
        state.mixer->MixSums(sums);
    } else {
        std::fill(sums.begin(), sums.end(), 0);
    }
}

int LatencyFrames()
{
    const auto& mixer = State().mixer;
    return mixer ? mixer->LatencyFrames() : 0;
}

void Shutdown()
{
    auto& state = State();
    // The audio thread stops before anything it reads is freed.
    state.device.reset();
    if (state.wav) {
        // Finish comes before the error is read, since writing the sizes or closing can still
        // fail; an earlier error is kept.
        state.wav->Finish();
        if (state.outputError.empty()) state.outputError = state.wav->Error();
    }
    state.wav.reset();
    // The mixer holds plain pointers to songs and sample data, so it goes before both.
    state.mixer.reset();
    state.songs.clear();
    state.samples.clear();
    state.cues.Clear();
    state.frameBuffer = {};
}

}  // namespace sound
