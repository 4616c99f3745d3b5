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
// values): the playing song, then every playing voice. Used by every output.
void Mix(int16_t* out, int frames);

// Stops output, finishes the WAV file, frees every song and sample, empties the log.
void Shutdown();

}  // namespace sound
