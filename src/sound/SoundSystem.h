// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The mixer behind the sound calls, and what the program entry and the trace need of it.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;

namespace sound {

enum class Output {
    Device,   // an SDL audio device; silent if none can be opened
    Offline,  // rendered into a WAV file, 20 ms per RenderFrame call
    Silent,   // nothing
};

// Chosen before FSOUND_Init. wavPath is used with Offline.
void Configure(Output output, const std::string& wavPath = {});
// Whether what the sound device's own library says (ALSA's messages of a device it
// cannot open) goes to standard error too, marked as its own (--verbose); kept back
// otherwise. Chosen before FSOUND_Init.
void ShowLibraryMessages(bool shown);
bool LibraryMessagesShown();

// The player's own say over what is heard: music and effects each on or off, each with
// a volume from 0 to 100 over the game's own. Only what is heard changes: the game's
// calls and their log stay the same. Takes effect at once, before or after FSOUND_Init.
struct PlayerLevels {
    bool music = true;
    int musicVolume = 100;
    bool effects = true;
    int effectsVolume = 100;

    bool operator==(const PlayerLevels&) const = default;
};
void SetPlayerLevels(const PlayerLevels& levels);
PlayerLevels CurrentPlayerLevels();

// One argument of a logged call: a number, a file name, or a song/sample handle.
using CueArg = std::variant<long long, std::string, const FMUSIC_MODULE*, const FSOUND_SAMPLE*>;
struct Cue {
    std::string name;
    std::vector<CueArg> args;
};

// Calls made since the last TakeCues, in order; the log is emptied.
std::vector<Cue> TakeCues();

// Offline output: mixes the next 20 ms (882 frames at 44100 Hz) into the WAV file.
void RenderFrame();
// Why the offline output failed (it could not be created, or a write failed), one line
// naming the file; empty while it is fine. Still there after Shutdown.
std::string OutputError();

// Whether a handle holds a loaded song or sample (tests and tools).
bool Loaded(const FMUSIC_MODULE* song);
bool Loaded(const FSOUND_SAMPLE* sample);
// Length of a loaded song in seconds, 0 when not loaded.
double DurationSeconds(const FMUSIC_MODULE* song);

// Mixes `frames` stereo frames of 16-bit audio at the mix rate into `out` (2 * frames
// values): the playing song, then every playing voice, through the master bus. Used by
// every output.
void Mix(int16_t* out, int frames);

// The same, as the sums before the master bus: what the song and the voices add up to
// at their gains, for tests and meters. Goes on from where Mix left off, and back.
void MixSums(int32_t* out, int frames);

// Frames between a sound call and its first sound in Mix's output: the master bus's
// look-ahead. 0 before FSOUND_Init.
int LatencyFrames();

// Stops output, finishes the WAV file, frees every song and sample, empties the log.
void Shutdown();

}  // namespace sound
