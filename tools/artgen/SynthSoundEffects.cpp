// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "SynthSoundEffects.h"

#include <cmath>

#include "SynthDsp.h"

namespace audio {

std::vector<float> MakeMissileLaunch(int sampleRate)
{
    constexpr double kSeconds = 0.32;
    const double rate = sampleRate;
    std::vector<float> pcm(static_cast<size_t>(kSeconds * rate));
    Noise noise(0x3155u);
    Filter hiss(rate);
    Filter buzzTone(rate);
    Oscillator buzz(rate);
    Oscillator thunk(rate);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double sweep = Glide(t, 0.26, 500.0, 3600.0, 0.6);
        const double whoosh = hiss.Process(noise.Next(), sweep, 0.5, FilterMode::BandPass);
        const double rise = buzzTone.Process(buzz.Saw(Glide(t, 0.3, 170.0, 520.0, 0.7)), 1500.0,
                                             1.0, FilterMode::LowPass);
        const double kick = thunk.Sine(110.0) * std::exp(-t / 0.03);
        const double amp = SmoothRise(t, 0.012) * Glide(t, kSeconds, 1.0, 0.0, 1.3);
        pcm[i] = static_cast<float>(amp * (1.2 * whoosh + 0.35 * rise) + 0.4 * kick);
    }
    FadeTail(pcm, rate, 0.01);
    // A lone shot stands a little over the music.
    NormalizePeak(pcm, 0.63);
    return pcm;
}

std::vector<float> MakeExplosion(int sampleRate)
{
    constexpr double kSeconds = 1.1;
    const double rate = sampleRate;
    std::vector<float> pcm(static_cast<size_t>(kSeconds * rate));
    Noise noise(0xB0B0u);
    Noise sparks(0x5EEDu);
    Filter blast(rate);
    Filter rumble(rate);
    Filter crackleTone(rate);
    double thumpPhase = 0.0;
    double crackle = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double n = noise.Next();
        const double cutoff = Glide(t, 1.0, 6000.0, 120.0, 3.0);  // the blast darkens as it dies
        const double roar =
            blast.Process(n, cutoff, 1.0, FilterMode::LowPass) * std::exp(-t / 0.35);
        const double low = rumble.Process(n, 200.0, 1.0, FilterMode::LowPass) * std::exp(-t / 0.5);
        thumpPhase += (45.0 + 80.0 * std::exp(-t / 0.06)) / rate;
        const double thump = std::sin(2.0 * kPi * thumpPhase) * std::exp(-t / 0.18);
        // Sparse sparks that thin out: each a tiny decaying impulse.
        if ((sparks.Next() + 1.0) * 0.5 < 0.004 * std::exp(-t / 0.3)) crackle += sparks.Next();
        crackle *= 0.93;
        const double crack = crackleTone.Process(crackle, 2500.0, 0.8, FilterMode::HighPass);
        const double attack = SmoothRise(t, 0.002);
        const double mix = attack * (roar + 1.6 * low + 0.9 * thump + 0.5 * crack);
        pcm[i] = static_cast<float>(std::tanh(1.5 * mix));
    }
    FadeTail(pcm, rate, 0.1);
    // Long and dense: at this level one explosion is about as loud as one shot, and a
    // few together do not drown the music.
    NormalizePeak(pcm, 0.4);
    return pcm;
}

}  // namespace audio
