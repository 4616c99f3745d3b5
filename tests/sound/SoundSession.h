// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A started sound system with silent output for one test, shut down afterwards, and the
// helpers that read what it mixes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "sound/AudioFixtures.h"
#include "sound/Fmod.h"
#include "sound/SoundSystem.h"

namespace sound_test {

class SoundSession : public testing::Test {
protected:
    void SetUp() override
    {
        sound::Configure(sound::Output::Silent);
        ASSERT_TRUE(FSOUND_Init(44100, 16, 4));
        sound::TakeCues();
    }
    void TearDown() override { sound::Shutdown(); }

    // The next `frames` stereo frames of the mix, as the sums the master bus takes in:
    // the voices and the song exactly, with no look-ahead delay.
    static std::vector<std::int32_t> Mix(int frames)
    {
        std::vector<std::int32_t> out(2 * static_cast<std::size_t>(frames), 0x5555);
        sound::MixSums(out.data(), frames);
        return out;
    }
    // The next `frames` stereo frames as every output gets them, from the master bus.
    static std::vector<std::int16_t> MixOut(int frames)
    {
        std::vector<std::int16_t> out(2 * static_cast<std::size_t>(frames), 0x5555);
        sound::Mix(out.data(), frames);
        return out;
    }

    FSOUND_SAMPLE* LoadSample(const std::string& name, const Bytes& wav)
    {
        return FSOUND_Sample_Load(-2, dir.Write(name, wav).c_str(), 0x180000, 0, 0);
    }
    FMUSIC_MODULE* LoadSong(const std::string& name, const Bytes& module)
    {
        return FMUSIC_LoadSong(dir.Write(name, module).c_str());
    }

    ScratchDir dir;
};

// Largest absolute sample value in [begin, end) of interleaved frames.
int Peak(const std::vector<std::int16_t>& mix, std::size_t beginFrame = 0,
         std::size_t endFrame = SIZE_MAX);
int Peak(const std::vector<std::int32_t>& mix, std::size_t beginFrame = 0,
         std::size_t endFrame = SIZE_MAX);
bool Silent(const std::vector<std::int16_t>& mix, std::size_t beginFrame = 0,
            std::size_t endFrame = SIZE_MAX);
bool Silent(const std::vector<std::int32_t>& mix, std::size_t beginFrame = 0,
            std::size_t endFrame = SIZE_MAX);

}  // namespace sound_test
