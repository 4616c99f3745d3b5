// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "SynthDsp.h"

#include <algorithm>
#include <cmath>

namespace audio {

// Supplies the pitch maths, sound sources, filter and envelopes that instruments are computed
// from. Noise, Oscillator and Filter produce one sample a call and keep their state between calls,
// so a voice needs its own objects and calls in time order. The envelope functions depend on their
// arguments alone, while NormalizePeak and FadeTail rework a finished buffer in place.
double MidiToHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

double HzToMidi(double hz) { return 69.0 + 12.0 * std::log2(hz / 440.0); }

// Xorshift can never leave a state of 0, so that seed is replaced.
Noise::Noise(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}

double Noise::Next()
{
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
}

namespace {

// The polyBLEP residual that smooths a unit step at phase 0 of a saw-like wave.
double PolyBlep(double t, double dt)
{
    // t is the phase and dt the phase step of one sample; just the samples within one step of the
    // jump are corrected.
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

}  // namespace

Oscillator::Oscillator(double sampleRate, double phase) : rate_(sampleRate), phase_(phase) {}

double Oscillator::Advance(double hz)
{
    const double before = phase_;
    phase_ += hz / rate_;
    // Keeps the phase in [0, 1), also when a step is longer than a whole period.
    phase_ -= std::floor(phase_);
    return before;
}

double Oscillator::Saw(double hz)
{
    const double dt = hz / rate_;
    const double t = Advance(hz);
    // At t = 0 the raw saw is -1 and the residual -1, which gives 0, the middle of the jump.
    return 2.0 * t - 1.0 - PolyBlep(t, dt);
}

double Oscillator::Pulse(double hz, double width)
{
    const double dt = hz / rate_;
    const double t = Advance(hz);
    double value = t < width ? 1.0 : -1.0;
    value += PolyBlep(t, dt);
    // Shifts the phase so that the falling edge at t = width lands on 0, where PolyBlep expects a
    // jump.
    double shifted = t + 1.0 - width;
    shifted -= std::floor(shifted);
    value -= PolyBlep(shifted, dt);
    return value - (2.0 * width - 1.0);  // no DC for narrow pulses
}

double Oscillator::Sine(double hz) { return std::sin(2.0 * kPi * Advance(hz)); }

double Oscillator::Triangle(double hz)
{
    const double t = Advance(hz);
    return t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t;
}

Filter::Filter(double sampleRate) : rate_(sampleRate) {}

double Filter::Process(double in, double cutoffHz, double damping, FilterMode mode)
{
    // The tangent grows without bound towards half the sample rate, so the cutoff stops just short
    // of it.
    const double fc = std::clamp(cutoffHz, 10.0, rate_ * 0.49);
    const double g = std::tan(kPi * fc / rate_);
    const double a1 = 1.0 / (1.0 + g * (g + damping));
    const double a2 = g * a1;
    const double a3 = g * a2;
    const double v3 = in - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    // The state is updated after v1 and v2 are known, as both are computed from the old values.
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    switch (mode) {
        case FilterMode::LowPass:
            return v2;
        case FilterMode::BandPass:
            return v1;
        case FilterMode::HighPass:
            return in - damping * v1 - v2;
    }
    return v2;
}

double Glide(double t, double duration, double from, double to, double curve)
{
    if (t >= duration || duration <= 0.0) return to;
    // A negative t counts as 0 and gives `from`. With curve 2, a quarter of the way is left at
    // half time.
    const double left = 1.0 - std::max(t, 0.0) / duration;
    return to + (from - to) * std::pow(left, curve);
}

double SmoothRise(double t, double duration)
{
    if (t >= duration) return 1.0;
    if (t <= 0.0) return 0.0;
    return 0.5 - 0.5 * std::cos(kPi * t / duration);
}

void NormalizePeak(std::vector<float>& pcm, double peak)
{
    float largest = 0.0f;
    for (float v : pcm) largest = std::max(largest, std::fabs(v));
    // Silence would otherwise divide by zero.
    if (largest <= 0.0f) return;
    const double scale = peak / largest;
    for (float& v : pcm) v = static_cast<float>(v * scale);
}

void FadeTail(std::vector<float>& pcm, double sampleRate, double seconds)
{
    const size_t count = std::min(pcm.size(), static_cast<size_t>(seconds * sampleRate));
    for (size_t i = 0; i < count; ++i) {
        // Counts back from the end, so the very last sample is multiplied by 0.
        pcm[pcm.size() - 1 - i] *= static_cast<float>(static_cast<double>(i) / count);
    }
}

LoopTone PickLoopTone(double targetHz, double sampleRate, int minLength, int maxLength,
                      bool evenLength)
{
    LoopTone best;
    double bestCents = 1e9;
    // The search starts at about one period, and never below two samples.
    const int shortest = std::max({2, minLength, static_cast<int>(sampleRate / targetHz)});
    for (int length = shortest; length <= maxLength; ++length) {
        if (evenLength && length % 2 != 0) continue;
        // For 440 Hz at 22050, 100 samples hold 1.995 periods; rounded to 2, the loop sounds at
        // 441 Hz, about 4 cents sharp.
        const int cycles = static_cast<int>(std::lround(length * targetHz / sampleRate));
        if (cycles < 1) continue;
        const double hz = cycles * sampleRate / length;
        const double cents = std::fabs(1200.0 * std::log2(hz / targetHz));
        // The small margin keeps the shorter loop on a tie: 200 samples with 4 cycles give 441 Hz
        // too, but do not replace 100 with 2.
        if (cents < bestCents - 1e-9) {
            bestCents = cents;
            best = {hz, length, cycles};
        }
    }
    // Still all zeros if no length in the range fits.
    return best;
}

}  // namespace audio
