// The sound library's start-up: two songs, two one-shot samples. No result is looked
// at: a sound that did not load stays silent.
#include "sound/Fmod.h"
#include "uMainform.h"

namespace {

constexpr unsigned kSampleLoadMode = 0x180000;

}  // namespace

void TForm1::LoadSounds()
{
    FSOUND_SetBufferSize(100);
    FSOUND_Init(44100, 16, 4);
    IntroSong = FMUSIC_LoadSong("art/korvald_intro.s3m");
    GameSong = FMUSIC_LoadSong("art/korvald_game.mod");
    MissileSample = FSOUND_Sample_Load(-2, "art/korvald_missile.wav", kSampleLoadMode, 0, 0);
    FSOUND_Sample_SetMode(MissileSample, FSOUND_LOOP_OFF);
    BoomSample = FSOUND_Sample_Load(-2, "art/korvald_boom.wav", kSampleLoadMode, 0, 0);
    FSOUND_Sample_SetMode(BoomSample, FSOUND_LOOP_OFF);
    FSOUND_SetSFXMasterVolume(100);
}

