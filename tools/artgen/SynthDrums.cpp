// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <array>
#include <cmath>

#include "SynthDsp.h"
#include "SynthInstruments.h"

namespace audio {

namespace {

// Renders one-shot drum sounds into buffers of floats. Each maker mixes tones or noise sample by
// sample under exponential decays and a very short rise, then hands the buffer to Finish for the
// fade, the level and the labels. Phases, filters and noise carry their state from one sample to
// the next, so the loops must run in order, and each filter needs an object of its own.
std::vector<float> Buffer(double rate, double seconds)
{
    return std::vector<float>(static_cast<size_t>(rate * seconds), 0.0f);
}

SynthSample Finish(const char* name, double rate, std::vector<float> pcm)
{
    FadeTail(pcm, rate, 0.01);
    // Comes after the fade, which could otherwise lower the peak again.
    NormalizePeak(pcm, 0.98);
    SynthSample sample;
    sample.name = name;
    sample.pcm = std::move(pcm);
    sample.rate = rate;
    // The same note that kKit gives its drums.
    sample.rootMidi = 60.0;
    return sample;
}

}  // namespace

SynthSample MakeKick(const char* name, double rate, const KickShape& shape)
{
    std::vector<float> pcm = Buffer(rate, shape.seconds);
    Noise noise(0x4B1C4u);
    Filter clickTone(rate);
    double phase = 0.0;
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The pitch falls quickly at first and then settles: from 120 towards 45 Hz it has reached
        // about 73 Hz after one pitchTau.
        const double hz =
            shape.endHz + (shape.startHz - shape.endHz) * std::exp(-t / shape.pitchTau);
        // The phase is summed step by step because the frequency keeps changing; sin(2 pi hz t)
        // would bend the pitch wrongly.
        phase += hz / rate;
        const double body = std::sin(2.0 * kPi * phase) * std::exp(-t / shape.decayTau);
        // Dull noise with a 3 ms decay: after 15 ms less than one percent is left.
        const double click = clickTone.Process(noise.Next(), 3000.0, 1.0, FilterMode::LowPass) *
                             std::exp(-t / 0.003) * shape.click;
        const double attack = SmoothRise(t, 0.0008);
        // Soft clipping, scaled so that an input of 1 still gives 1. A drive of 0 would divide
        // zero by zero.
        pcm[i] = static_cast<float>(std::tanh(shape.drive * (body + click) * attack) /
                                    std::tanh(shape.drive));
    }
    return Finish(name, rate, std::move(pcm));
}

SynthSample MakeSnare(const char* name, double rate, const SnareShape& shape)
{
    std::vector<float> pcm = Buffer(rate, shape.seconds);
    Noise noise(0x5A4Eu);
    Filter lowCut(rate);
    Filter rattle(rate);
    Oscillator head(rate);
    // A quarter turn ahead, so this sine starts at its peak; the attack ramp keeps that from
    // becoming a click.
    Oscillator shell(rate, 0.25);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        const double bend = 1.0 + 0.5 * std::exp(-t / 0.012);  // the head is struck sharp
        const double body =
            (head.Sine(shape.bodyHz * bend) + 0.5 * shell.Sine(shape.bodyHz * 1.72 * bend)) *
            std::exp(-t / shape.bodyTau);
        // One noise value feeds both filters, so the two bands are parts of the same hiss.
        const double n = noise.Next();
        const double hiss = lowCut.Process(n, 1200.0, 1.2, FilterMode::HighPass) +
                            0.8 * rattle.Process(n, shape.brightHz, 0.7, FilterMode::BandPass);
        const double noisePart = hiss * std::exp(-t / shape.noiseTau) * shape.noiseLevel;
        const double attack = SmoothRise(t, 0.0007);
        pcm[i] = static_cast<float>(attack * (shape.bodyLevel * body + noisePart));
    }
    return Finish(name, rate, std::move(pcm));
}

SynthSample MakeCymbal(const char* name, double rate, const CymbalShape& shape)
{
    // Six square partials at clashing ratios, as on classic drum machines.
    constexpr std::array<double, 6> kPartials = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
    // The scattered start phases keep the six waves from all jumping together on the first sample.
    std::array<Oscillator, 6> partials = {Oscillator(rate, 0.0),  Oscillator(rate, 0.17),
                                          Oscillator(rate, 0.41), Oscillator(rate, 0.63),
                                          Oscillator(rate, 0.29), Oscillator(rate, 0.88)};
    std::vector<float> pcm = Buffer(rate, shape.seconds);
    Noise noise(0xC1A5u);
    Filter firstCut(rate);
    Filter secondCut(rate);
    Filter sheen(rate);
    for (size_t i = 0; i < pcm.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        double metal = 0.0;
        for (size_t p = 0; p < kPartials.size(); ++p) metal += partials[p].Pulse(kPartials[p], 0.5);
        // Six partials near +-1 can add up to about 6, so this may exceed 1; Finish brings the
        // level down.
        const double raw = shape.metal * metal / 3.0 + (1.0 - shape.metal) * noise.Next();
        double out = firstCut.Process(raw, shape.cutoffHz, 1.0, FilterMode::HighPass);
        // A second high-pass makes the slope steeper and thins out the low partials, leaving
        // mostly their upper harmonics. With a cutoff of 8000 Hz the stages sit at 8000 and 6400
        // Hz, and the sheen at 11200 Hz.
        out = secondCut.Process(out, shape.cutoffHz * 0.8, 1.2, FilterMode::HighPass);
        out += 0.5 * sheen.Process(out, shape.cutoffHz * 1.4, 0.8, FilterMode::BandPass);
        const double attack = SmoothRise(t, 0.0005);
        pcm[i] = static_cast<float>(out * attack * std::exp(-t / shape.decayTau));
    }
    return Finish(name, rate, std::move(pcm));
}

}  // namespace audio
