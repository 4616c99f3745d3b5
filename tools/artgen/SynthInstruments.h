// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The instruments of both songs, synthesized. Every sample is peak-normalized; the
// songs set their levels with volumes. Drums sound as written on MIDI note 60.
#include "SynthSample.h"

namespace audio {

// --- Drums -------------------------------------------------------------------------

struct KickShape {
    double startHz;   // pitch of the attack
    double endHz;     // pitch it falls to
    double pitchTau;  // seconds for the fall
    double decayTau;  // seconds for the body to fade
    double click;     // level of the beater click
    double drive;     // saturation: 1 is clean
    double seconds;
};
SynthSample MakeKick(const char* name, double rate, const KickShape& shape);

struct SnareShape {
    double bodyHz;
    double bodyTau;
    double noiseTau;
    double noiseLevel;
    double bodyLevel;
    double brightHz;  // centre of the rattle
    double seconds;
};
SynthSample MakeSnare(const char* name, double rate, const SnareShape& shape);

// Hi-hats and cymbals: metallic square partials and noise above `cutoffHz`.
struct CymbalShape {
    double decayTau;
    double cutoffHz;
    double metal;  // 0 pure noise .. 1 mostly partials
    double seconds;
};
SynthSample MakeCymbal(const char* name, double rate, const CymbalShape& shape);

// --- Tones of the game tune ----------------------------------------------------------

// Saw and pulse through a resonant low-pass that snaps shut: a short, punchy bass.
SynthSample MakePunchBass(double rate);
// Pulse and detuned saw with a bright filter sweep settling into a looped sustain.
SynthSample MakeSweepLead(double rate);
// A short bright pluck, for chords played as tracker arpeggios.
SynthSample MakePluck(double rate);

// --- Tones of the title tune ---------------------------------------------------------

// Detuned saws under a slowly breathing filter, with a slow swell and a long loop.
SynthSample MakeSpacePad(double rate);
// A glassy bell for arpeggios: sine partials that fade at different speeds.
SynthSample MakeGlassBell(double rate);
// A round, soft bass.
SynthSample MakeSoftBass(double rate);
// A gentle, hollow lead with a soft attack.
SynthSample MakeSoftLead(double rate);
// Resonant noise that swells, sweeps up and down and fades: wind from far away.
SynthSample MakeSpaceWind(double rate);

}  // namespace audio
