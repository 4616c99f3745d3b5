// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <cmath>

#include "SynthDsp.h"
#include "SynthInstruments.h"

namespace audio {

namespace {

// Renders `voice(t)` until its envelopes have settled, then one loop of `loopLength`
// samples that repeats seamlessly: every oscillator fits a whole number of periods in it.
template <class Voice>
SynthSample RenderLooped(const char* name, double rate, double rootHz, double settleSeconds,
                         size_t loopLength, Voice&& voice)
{
    // The voice keeps oscillator and filter state between calls, so it runs exactly once per
    // sample, in order from t = 0, through the settling part and straight on into the loop.
    size_t settle = static_cast<size_t>(settleSeconds * rate);
    settle += settle % 2;  // word-aligned loops for the MOD writer
    std::vector<float> pcm(settle + loopLength);
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<float>(voice(static_cast<double>(i) / rate));
    }
    // Attack and loop are scaled together, so the level does not step where the loop starts. A
    // tail fade would fall inside the loop and be heard on each pass.
    NormalizePeak(pcm, 0.98);
    SynthSample sample;
    sample.name = name;
    sample.pcm = std::move(pcm);
    sample.rate = rate;
    // The root comes from the frequency really rendered, which may lie slightly off the written
    // note so that the loop fits.
    sample.rootMidi = HzToMidi(rootHz);
    sample.loopStart = settle;
    sample.loopLength = loopLength;
    return sample;
}

// Renders a sample that plays once: loopStart and loopLength keep their zero defaults, so the tone
// needs no frequency fitted to a loop.
template <class Voice>
SynthSample RenderOnce(const char* name, double rate, double rootHz, double seconds, Voice&& voice)
{
    std::vector<float> pcm(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < pcm.size(); ++i) {
        pcm[i] = static_cast<float>(voice(static_cast<double>(i) / rate));
    }
    // A voice can still sound at the cut: the bell's fundamental is at exp(-1.8 / 0.9), about
    // 0.14. Fading before normalizing lets the peak be measured on the finished curve.
    FadeTail(pcm, rate, 0.02);
    NormalizePeak(pcm, 0.98);
    SynthSample sample;
    sample.name = name;
    sample.pcm = std::move(pcm);
    sample.rate = rate;
    sample.rootMidi = HzToMidi(rootHz);
    return sample;
}

}  // namespace

SynthSample MakePunchBass(double rate)
{
    const LoopTone tone = PickLoopTone(MidiToHz(40), rate, 200, 3000, true);  // E2
    Oscillator saw(rate);
    Oscillator sub(rate);
    Filter filter(rate);
    // Both glides end by 0.3 s, before the loop begins at 0.4 s, so the loop holds a steady tone.
    return RenderLooped("punch bass", rate, tone.hz, 0.4, tone.length, [&](double t) {
        // The resonance settles on the fourth harmonic, two octaves up, whatever note
        // plays: on the fifth it would ring a major third into minor chords.
        const double cutoff = Glide(t, 0.25, 3400.0, 4.0 * tone.hz, 3.0);
        const double body = filter.Process(saw.Saw(tone.hz), cutoff, 0.9, FilterMode::LowPass);
        const double amp = SmoothRise(t, 0.002) * Glide(t, 0.3, 1.0, 0.6, 2.0);
        // The envelope sits inside tanh, so the attack is driven harder than the sustain. Saw and
        // sub share one frequency and tanh keeps their period, so the loop still closes.
        return std::tanh(1.3 * amp * (body + 0.5 * sub.Sine(tone.hz)));
    });
}

SynthSample MakeSweepLead(double rate)
{
    // The saw runs one period more per loop than the pulse: a slow, even chorus.
    const LoopTone tone = PickLoopTone(MidiToHz(72), rate, 5500, 6600, true);  // C5
    // At 22050 Hz and a loop of 6000 samples the offset is 3.675 Hz; the beat between the two
    // voices completes once per loop.
    const double detuned = tone.hz + rate / tone.length;
    Oscillator pulse(rate);
    Oscillator saw(rate, 0.37);
    Filter filter(rate);
    // The geometric mean lies halfway in pitch between the two voices. The settling time has to
    // outlast the 0.35 s glides.
    return RenderLooped(
        "sweep lead", rate, std::sqrt(tone.hz * detuned), 0.4, tone.length, [&](double t) {
            const double raw = 0.55 * pulse.Pulse(tone.hz, 0.32) + 0.45 * saw.Saw(detuned);
            const double cutoff = Glide(t, 0.35, 7000.0, 2200.0, 2.0);
            const double amp = SmoothRise(t, 0.006) * Glide(t, 0.35, 1.0, 0.78, 1.5);
            return amp * filter.Process(raw, cutoff, 0.5, FilterMode::LowPass);
        });
}

SynthSample MakePluck(double rate)
{
    const double hz = MidiToHz(72);
    Oscillator saw(rate);
    Oscillator square(rate, 0.5);
    Filter filter(rate);
    return RenderOnce("pluck", rate, hz, 0.4, [&](double t) {
        const double raw = 0.7 * saw.Saw(hz) + 0.3 * square.Pulse(hz, 0.5);
        const double cutoff = Glide(t, 0.2, 5000.0, 600.0, 3.0);
        const double amp = SmoothRise(t, 0.002) * std::exp(-t / 0.12);
        return amp * filter.Process(raw, cutoff, 0.8, FilterMode::LowPass);
    });
}

SynthSample MakeSpacePad(double rate)
{
    // Every voice and the filter's breathing repeat exactly in two seconds, so the loop
    // of two seconds after the swell never clicks: voices on half-hertz steps, the
    // breathing at half a hertz.
    constexpr double kCentre = 262.0;
    constexpr double kBreathHz = 0.5;
    constexpr double kSwell = 0.8;
    // In two seconds the voices at 131, 260.5, 263.5 and 262 Hz make 262, 521, 527 and 524
    // periods, and the breath makes one.
    Oscillator low(rate, 0.0);
    Oscillator flat(rate, 0.33);
    Oscillator sharp(rate, 0.71);
    Oscillator centre(rate, 0.52);
    Oscillator breath(rate);
    Filter first(rate);
    Filter second(rate);
    return RenderLooped(
        "space pad", rate, kCentre, 1.0, static_cast<size_t>(2.0 * rate), [&](double t) {
            const double raw = 0.5 * low.Saw(kCentre / 2.0) + flat.Saw(kCentre - 1.5) +
                               sharp.Saw(kCentre + 1.5) + 0.7 * centre.Pulse(kCentre, 0.4);
            const double cutoff = 1000.0 + 450.0 * breath.Sine(kBreathHz);
            double out = first.Process(raw, cutoff, 1.0, FilterMode::LowPass);
            out = second.Process(out, 2600.0, 1.4, FilterMode::LowPass);
            return SmoothRise(t, kSwell) * out;
        });
}

SynthSample MakeGlassBell(double rate)
{
    // One sine of the bell: its frequency as a multiple of the root, its starting level, and the
    // seconds it takes to fall to 1/e.
    struct Partial {
        double ratio;
        double level;
        double tau;
    };
    // The two highest ratios are not whole numbers, which gives the strike its metallic edge;
    // their short taus soon leave the harmonic partials alone.
    static constexpr Partial kPartials[] = {
        {1.0, 1.0, 0.9},    {2.0, 0.35, 0.45},  {3.0, 0.14, 0.25},
        {4.07, 0.12, 0.09}, {5.43, 0.05, 0.05},
    };
    const double hz = MidiToHz(60);
    return RenderOnce("glass bell", rate, hz, 1.8, [&](double t) {
        double sum = 0.0;
        for (const Partial& p : kPartials) {
            sum += p.level * std::exp(-t / p.tau) * std::sin(2.0 * kPi * hz * p.ratio * t);
        }
        return SmoothRise(t, 0.004) * sum;
    });
}

SynthSample MakeSoftBass(double rate)
{
    const LoopTone tone = PickLoopTone(MidiToHz(36), rate, 1, 6000, false);  // C2
    Oscillator fundamental(rate);
    Oscillator octave(rate);
    Oscillator saw(rate);
    Filter filter(rate);
    return RenderLooped("soft bass", rate, tone.hz, 0.5, tone.length, [&](double t) {
        // The cutoff stays on the fourth harmonic, and the octave sine makes twice the root's
        // whole number of periods, so both fit the loop.
        const double warm =
            filter.Process(saw.Saw(tone.hz), 4.0 * tone.hz, 1.4, FilterMode::LowPass);
        const double raw =
            fundamental.Sine(tone.hz) + 0.25 * octave.Sine(2.0 * tone.hz) + 0.35 * warm;
        return SmoothRise(t, 0.012) * Glide(t, 0.4, 1.0, 0.8, 1.5) * raw;
    });
}

SynthSample MakeSoftLead(double rate)
{
    const LoopTone tone = PickLoopTone(MidiToHz(72), rate, 1, 3000, false);  // C5
    Oscillator pulse(rate);
    Oscillator sine(rate, 0.25);
    Filter filter(rate);
    return RenderLooped("soft lead", rate, tone.hz, 0.35, tone.length, [&](double t) {
        // A pulse of width 0.5 has only odd harmonics, hence the hollow sound; the third, near
        // 1570 Hz, already lies above the cutoff.
        const double hollow =
            filter.Process(pulse.Pulse(tone.hz, 0.5), 1400.0, 1.2, FilterMode::LowPass);
        const double amp = SmoothRise(t, 0.04) * Glide(t, 0.3, 1.0, 0.85, 1.0);
        return amp * (0.5 * hollow + 0.6 * sine.Sine(tone.hz));
    });
}

SynthSample MakeSpaceWind(double rate)
{
    constexpr double kSeconds = 6.0;
    Noise noise(0x3A1Du);
    Filter howl(rate);
    Filter whistle(rate);
    return RenderOnce("space wind", rate, MidiToHz(60), kSeconds, [&](double t) {
        const double arc = std::sin(kPi * t / kSeconds);  // 0 -> 1 -> 0
        // The centre climbs 2.5 octaves and returns: 400 Hz at the ends, about 950 Hz at 1 s,
        // about 2260 Hz at 3 s.
        const double centre = 400.0 * std::pow(2.0, 2.5 * arc);
        const double n = noise.Next();
        const double out = howl.Process(n, centre, 0.35, FilterMode::BandPass) +
                           0.5 * whistle.Process(n, centre * 1.5, 0.15, FilterMode::BandPass);
        // Squaring makes the swell slower at both ends: at 1 s arc is 0.5 and the level a quarter.
        return arc * arc * out;
    });
}

}  // namespace audio
