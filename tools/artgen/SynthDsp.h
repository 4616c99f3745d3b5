// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Building blocks for synthesizing samples: a fixed noise source, band-limited
// oscillators, a resonant filter and envelope shapes. Everything is plain double maths
// with fixed seeds, so the same code gives the same samples on every run.
#include <cstdint>
#include <vector>

namespace audio {

constexpr double kPi = 3.14159265358979323846;

// Frequency of a MIDI note (69 = A4 = 440 Hz).
double MidiToHz(double midi);
// MIDI pitch (fractional) of a frequency.
double HzToMidi(double hz);

// xorshift32: a tiny generator with a fixed algorithm, seeded by the caller.
class Noise {
public:
    explicit Noise(uint32_t seed);
    // Uniform in [-1, 1).
    double Next();

private:
    uint32_t state_;
};

// A phase accumulator with polyBLEP-corrected saw and pulse, so the steep edges do not
// alias at the rates samples are made at.
class Oscillator {
public:
    explicit Oscillator(double sampleRate, double phase = 0.0);
    double Saw(double hz);
    double Pulse(double hz, double width);
    double Sine(double hz);
    // Plain triangle: its harmonics fall fast enough that aliasing stays inaudible.
    double Triangle(double hz);

private:
    double Advance(double hz);  // returns the phase before the step
    double rate_;
    double phase_;
};

enum class FilterMode { LowPass, BandPass, HighPass };

// Two-pole state-variable filter (trapezoidal integration): stable for any cutoff below
// Nyquist, so envelopes may sweep it freely.
class Filter {
public:
    explicit Filter(double sampleRate);
    // damping: 2 is flat, smaller values resonate (0.1 rings strongly).
    double Process(double in, double cutoffHz, double damping, FilterMode mode);

private:
    double rate_;
    double ic1_ = 0.0;
    double ic2_ = 0.0;
};

// Moves from `from` to `to` over `duration` seconds along a curve (1 = straight line,
// larger = faster at first), then stays at `to` exactly.
double Glide(double t, double duration, double from, double to, double curve);

// A rise from 0 to 1 over `duration` seconds with a smooth (raised cosine) shape.
double SmoothRise(double t, double duration);

// Scales so the largest magnitude is `peak`; silence stays silence.
void NormalizePeak(std::vector<float>& pcm, double peak);

// Fades the last `seconds` linearly to zero (ends one-shot sounds without a click).
void FadeTail(std::vector<float>& pcm, double sampleRate, double seconds);

// A tone whose loop of `length` samples holds exactly `cycles` periods.
struct LoopTone {
    double hz = 0.0;
    int length = 0;
    int cycles = 0;
};

// The loopable tone closest in pitch to `targetHz`, with a loop of `minLength` to
// `maxLength` samples; `evenLength` for formats that count in 16-bit words. A second
// voice at hz + sampleRate / length loops too: that is how detuned voices stay loopable.
LoopTone PickLoopTone(double targetHz, double sampleRate, int minLength, int maxLength,
                      bool evenLength);

}  // namespace audio
