// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "sound/Fmod.h"

#include <algorithm>
#include <iostream>
#include <span>

#include "io/FileReader.h"
#include "sound/SystemState.h"
#include "sound/WavReader.h"

using sound::CueArg;
using sound::detail::MixerLock;
using sound::detail::State;

namespace {

// Songs and samples larger than this are refused rather than read.
constexpr std::uint64_t kMaxAudioFileBytes = 64u << 20;
// Mixing rates outside these two bounds, which are themselves allowed, make FSOUND_Init fail.
constexpr int kMinMixRate = 8000;
constexpr int kMaxMixRate = 192000;
// Songs and effects use different scales: full volume is 256 for a song but 255 for the effects.
constexpr int kMaxSongVolume = 256;
constexpr int kMaxEffectsVolume = 255;

// Called first in each entry point, before any check, so the record also holds the calls that are
// then refused.
void Log(const char* name, std::vector<CueArg> args) { State().cues.Add({name, std::move(args)}); }

// Building a string from a null pointer is undefined, so null becomes the empty name.
std::string NameOf(const char* name) { return name ? name : ""; }

void Warn(const std::string& file, const std::string& reason)
{
    std::cerr << "korvald: sound: " << file << ": " << reason << '\n';
}

// Connects the mixer, which must already exist, to the chosen output. A failure is reported or
// stored but never passed back to FSOUND_Init.
void OpenOutput(sound::detail::SystemState& state)
{
    std::string error;
    switch (state.output) {
        case sound::Output::Device:
            state.device = sound::AudioDevice::Open(*state.mixer, error);
            if (!state.device) std::cerr << "korvald: sound: " << error << "; playing silently\n";
            break;
        case sound::Output::Offline:
            // The runner reports a failed render (see sound::OutputError) and fails the run.
            state.wav = sound::WavWriter::Create(state.wavPath, state.mixer->MixRate(), error);
            // Kept in the state instead of printed, since this function returns nothing.
            if (!state.wav) state.outputError = error;
            break;
        case sound::Output::Silent:
            break;
    }
}

// The loaded song behind a handle, or nullptr for unloaded, foreign or null handles.
sound::Song* LoadedSong(FMUSIC_MODULE* handle)
{
    // A handle can be known and still have no song, when its file failed to load or was asked for
    // before FSOUND_Init; that too gives nullptr.
    FMUSIC_MODULE* found = State().Find(handle);
    return found ? found->song.get() : nullptr;
}

}  // namespace

bool FSOUND_SetBufferSize(int milliseconds)
{
    // The device buffer is sized for low latency; the request is only noted.
    Log("FSOUND_SetBufferSize", {static_cast<long long>(milliseconds)});
    return milliseconds > 0;
}

bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags)
{
    Log("FSOUND_Init",
        {static_cast<long long>(mixRate), static_cast<long long>(maxSoftwareChannels),
         static_cast<long long>(flags)});
    auto& state = State();
    // A second call while initialised is refused and leaves the running mixer alone.
    if (state.Initialised() || mixRate < kMinMixRate || mixRate > kMaxMixRate ||
        maxSoftwareChannels < 1) {
        return false;
    }
    // The order matters: the levels are applied to the new mixer before the output opens, because
    // a device starts pulling frames from it as soon as it is opened.
    state.mixer = std::make_unique<sound::Mixer>(mixRate, maxSoftwareChannels);
    state.ApplyLevels();
    // Without a device the game runs on in silence.
    OpenOutput(state);
    return true;
}

// Never returns null: a song that cannot be loaded still gets a handle, and later calls with it
// return false.
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name)
{
    Log("FMUSIC_LoadSong", {NameOf(name)});
    auto& state = State();
    auto handle = std::make_unique<FMUSIC_MODULE>();
    handle->name = NameOf(name);
    // Before FSOUND_Init the file is not touched and no warning is given; the handle only carries
    // the name.
    if (state.Initialised()) {
        io::ReadFailure failure;
        std::string error;
        if (auto bytes = io::ReadWholeFile(handle->name, kMaxAudioFileBytes, failure)) {
            handle->song = sound::Song::Load(*bytes, error);
        } else {
            error = failure.reason;
        }
        // Both failures, reading the file and parsing it, meet here with their reason in error.
        if (!handle->song) Warn(handle->name, error);
    }
    // The state owns the handle. It is held through a pointer of its own, so the address given out
    // stays the same when the list grows.
    return state.songs.emplace_back(std::move(handle)).get();
}

FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int offset,
                                  int length)
{
    Log("FSOUND_Sample_Load",
        {static_cast<long long>(index), NameOf(name), static_cast<long long>(mode),
         static_cast<long long>(offset), static_cast<long long>(length)});
    auto& state = State();
    auto handle = std::make_unique<FSOUND_SAMPLE>();
    handle->name = NameOf(name);
    handle->mode = mode;
    if (state.Initialised()) {
        io::ReadFailure failure;
        const auto bytes = io::ReadWholeFile(handle->name, kMaxAudioFileBytes, failure);
        // Holds the reason if the read failed; otherwise the checks below replace it when they
        // find a fault.
        std::string error = failure.reason;
        if (bytes) {
            const std::span<const std::uint8_t> file(*bytes);
            // The negative checks come before the conversion to an unsigned size. An offset equal
            // to the file's size passes and leaves an empty part for ReadWav to judge.
            if (offset < 0 || length < 0 || static_cast<std::size_t>(offset) > file.size()) {
                error = "offset " + std::to_string(offset) + " and length " +
                        std::to_string(length) + " do not fit the file";
            } else {
                // The sound starts `offset` bytes into the file; a length of 0 means the rest.
                std::span<const std::uint8_t> part = file.subspan(static_cast<std::size_t>(offset));
                // The length is cut to what is there, as first() must not be asked for more than
                // the span holds: in a 1000-byte file, offset 900 and length 500 give the last 100
                // bytes.
                if (length > 0) part = part.first(std::min(part.size(), std::size_t(length)));
                handle->pcm = sound::ReadWav(part, error);
            }
        }
        if (!handle->pcm) Warn(handle->name, error);
    }
    return state.samples.emplace_back(std::move(handle)).get();
}

bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode)
{
    Log("FSOUND_Sample_SetMode", {sample, static_cast<long long>(mode)});
    // Samples always play once; looping is never asked for.
    FSOUND_SAMPLE* found = State().Find(sample);
    // A handle whose sound failed to load is treated like an unknown one.
    if (!found || !found->pcm) return false;
    found->mode = mode;
    return true;
}

bool FSOUND_SetSFXMasterVolume(int volume)
{
    Log("FSOUND_SetSFXMasterVolume", {static_cast<long long>(volume)});
    auto& state = State();
    if (!state.Initialised()) return false;
    // Held until the function returns, as the device may be mixing on its own thread meanwhile.
    MixerLock lock(state);
    // Out-of-range volumes are clamped, not refused: 300 becomes 255 and -5 becomes 0, while the
    // cue keeps the number asked for.
    state.mixer->SetEffectsVolume(std::clamp(volume, 0, kMaxEffectsVolume));
    return true;
}

bool FMUSIC_StopSong(FMUSIC_MODULE* song)
{
    Log("FMUSIC_StopSong", {song});
    auto& state = State();
    sound::Song* loaded = LoadedSong(song);
    if (!loaded || !state.Initialised()) return false;
    MixerLock lock(state);
    state.mixer->StopSong(*loaded);
    return true;
}

bool FMUSIC_SetMasterVolume(FMUSIC_MODULE* song, int volume)
{
    Log("FMUSIC_SetMasterVolume", {song, static_cast<long long>(volume)});
    auto& state = State();
    sound::Song* loaded = LoadedSong(song);
    // No check for FSOUND_Init here, unlike in FMUSIC_StopSong: the volume belongs to the song,
    // and the mixer is not called.
    if (!loaded) return false;
    MixerLock lock(state);
    loaded->SetVolume(std::clamp(volume, 0, kMaxSongVolume));
    return true;
}

bool FMUSIC_SetLooping(FMUSIC_MODULE* song, bool looping)
{
    Log("FMUSIC_SetLooping", {song, static_cast<long long>(looping ? 1 : 0)});
    auto& state = State();
    sound::Song* loaded = LoadedSong(song);
    if (!loaded) return false;
    // Only the song changes, but the lock is still needed because the mixer may be playing it.
    MixerLock lock(state);
    loaded->SetLooping(looping);
    return true;
}

bool FMUSIC_PlaySong(FMUSIC_MODULE* song)
{
    Log("FMUSIC_PlaySong", {song});
    auto& state = State();
    sound::Song* loaded = LoadedSong(song);
    // The mixer exists only after FSOUND_Init, so this check must come before it is used.
    if (!loaded || !state.Initialised()) return false;
    MixerLock lock(state);
    state.mixer->PlaySong(*loaded);
    return true;
}

int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample)
{
    // The game always asks for any free channel, so the channel is not part of the cue.
    (void)channel;
    Log("FSOUND_PlaySound", {sample});
    auto& state = State();
    FSOUND_SAMPLE* found = state.Find(sample);
    // -1 stands for "not played", whether the handle is unknown, its sound never loaded or there
    // is no mixer.
    if (!found || !found->pcm || !state.Initialised()) return -1;
    MixerLock lock(state);
    return state.mixer->Play(*found->pcm);
}
