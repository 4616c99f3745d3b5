// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The sound output: pulls 16-bit stereo frames from the mixer as the machine plays them.
// Each backend brings its own: SDL's audio thread on the desktop (sound/sdl/), the page's
// WebAudio in a browser (sound/web/).
#include <cstdint>
#include <memory>
#include <string>

namespace sound {

class Mixer;

class AudioDevice {
public:
    // Opens the default output at the mixer's rate and starts it. nullptr with a
    // one-line reason in `error` when there is no device to open. `mixer` must outlive
    // the device.
    static std::unique_ptr<AudioDevice> Open(Mixer& mixer, std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Held around every change to the mixer while the device plays (where it plays on a
    // thread of its own).
    void Lock();
    void Unlock();

private:
    explicit AudioDevice(std::uint32_t id) : id_(id) {}
    std::uint32_t id_;
};

}  // namespace sound
