// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// The sound library's start-up: two songs, two one-shot samples. No result is looked
// at: a sound that did not load stays silent.
#include <string>

#include "ArtFiles.h"
#include "sound/Fmod.h"
#include "uMainform.h"

namespace {

constexpr unsigned kSampleLoadMode = 0x180000;

// The sounds are opened by a path relative to the working folder, as the log of sound
// calls has always shown them.
std::string SoundPath(const ArtFile& art) { return std::string("art/") + art.file; }

}  // namespace

void TForm1::LoadSounds()
{
    FSOUND_SetBufferSize(100);
    FSOUND_Init(44100, 16, 4);
    IntroSong = FMUSIC_LoadSong(SoundPath(kIntroSongArt).c_str());
    GameSong = FMUSIC_LoadSong(SoundPath(kGameSongArt).c_str());
    MissileSample =
        FSOUND_Sample_Load(-2, SoundPath(kMissileSampleArt).c_str(), kSampleLoadMode, 0, 0);
    FSOUND_Sample_SetMode(MissileSample, FSOUND_LOOP_OFF);
    BoomSample = FSOUND_Sample_Load(-2, SoundPath(kBoomSampleArt).c_str(), kSampleLoadMode, 0, 0);
    FSOUND_Sample_SetMode(BoomSample, FSOUND_LOOP_OFF);
    FSOUND_SetSFXMasterVolume(100);
}
