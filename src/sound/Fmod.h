// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The sound calls the game makes: module songs and one-shot samples over one mixer.
// Every call is noted in the cue log in the order made. A song or sample that failed
// to load is still a handle: calls on it do nothing audible.
struct FMUSIC_MODULE;
struct FSOUND_SAMPLE;

inline constexpr int FSOUND_FREE = -1;
inline constexpr unsigned FSOUND_LOOP_OFF = 1;

bool FSOUND_SetBufferSize(int milliseconds);
bool FSOUND_Init(int mixRate, int maxSoftwareChannels, unsigned flags);
FMUSIC_MODULE* FMUSIC_LoadSong(const char* name);
FSOUND_SAMPLE* FSOUND_Sample_Load(int index, const char* name, unsigned mode, int offset,
                                  int length);
bool FSOUND_Sample_SetMode(FSOUND_SAMPLE* sample, unsigned mode);
bool FSOUND_SetSFXMasterVolume(int volume);
bool FMUSIC_StopSong(FMUSIC_MODULE* song);
bool FMUSIC_SetMasterVolume(FMUSIC_MODULE* song, int volume);
bool FMUSIC_SetLooping(FMUSIC_MODULE* song, bool looping);
bool FMUSIC_PlaySong(FMUSIC_MODULE* song);
int FSOUND_PlaySound(int channel, FSOUND_SAMPLE* sample);
