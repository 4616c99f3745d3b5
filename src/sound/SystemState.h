// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The one sound system behind the calls: configuration, the cue log, the handles and,
// between FSOUND_Init and Shutdown, the mixer and its output.
#include <memory>
#include <string>
#include <vector>

#include "sound/AudioDevice.h"
#include "sound/CueLog.h"
#include "sound/Handles.h"
#include "sound/Mixer.h"
#include "sound/SoundSystem.h"
#include "sound/WavWriter.h"

namespace sound::detail {

struct SystemState {
    Output output = Output::Device;
    std::string wavPath;
    bool libraryMessages = false;  // ALSA's own, to standard error
    PlayerLevels levels;
    CueLog cues;
    // Handles live until Shutdown, whatever happens to them.
    std::vector<std::unique_ptr<FMUSIC_MODULE>> songs;
    std::vector<std::unique_ptr<FSOUND_SAMPLE>> samples;
    std::unique_ptr<Mixer> mixer;         // set while initialised
    std::unique_ptr<AudioDevice> device;  // Device output, when one could be opened
    std::unique_ptr<WavWriter> wav;       // Offline output
    std::string outputError;              // why the offline output failed, kept past Shutdown
    std::vector<std::int16_t> frameBuffer;

    bool Initialised() const { return mixer != nullptr; }
    // Hands `levels` to the mixer, when there is one (the caller holds no lock).
    void ApplyLevels();
    // The handle's contents when it is one of ours, else nullptr: foreign or stale
    // pointers are never followed.
    FMUSIC_MODULE* Find(const FMUSIC_MODULE* song) const;
    FSOUND_SAMPLE* Find(const FSOUND_SAMPLE* sample) const;
};

SystemState& State();

// Keeps the audio thread out of the mixer for the scope, when a device plays.
class MixerLock {
public:
    explicit MixerLock(SystemState& state) : device_(state.device.get())
    {
        if (device_) device_->Lock();
    }
    ~MixerLock()
    {
        if (device_) device_->Unlock();
    }
    MixerLock(const MixerLock&) = delete;
    MixerLock& operator=(const MixerLock&) = delete;

private:
    AudioDevice* device_;
};

}  // namespace sound::detail
