// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "AudioFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>

namespace audio_test {

// Finds the generated audio, loads and renders songs through libopenmpt, and boils float samples
// down to figures a test can compare. Peak, RmsDb and ZeroCrossingRate work on the samples from
// begin up to but not including end, with end cut to the buffer's size, so SIZE_MAX means "to the
// end". The state carried between calls is the module's own play position, which RenderMono moves
// forward.
std::string ArtPath(const std::string& name)
{
    return std::string(KORVALD_BUILD_DIR) + "/art/" + name;
}

Module LoadModule(const Bytes& bytes)
{
    return Module(openmpt_module_create_from_memory2(bytes.data(), bytes.size(), nullptr, nullptr,
                                                     nullptr, nullptr, nullptr, nullptr, nullptr));
}

std::string Metadata(openmpt_module* module, const char* key)
{
    const char* value = openmpt_module_get_metadata(module, key);
    std::string text = value ? value : "";
    // The caller owns the string libopenmpt returns, so it is copied first and then released.
    openmpt_free_string(value);
    return text;
}

std::vector<float> RenderMono(openmpt_module* module, int rate, double seconds)
{
    std::vector<float> pcm(static_cast<std::size_t>(seconds * rate));
    std::size_t done = 0;
    while (done < pcm.size()) {
        const std::size_t got = openmpt_module_read_float_mono(
            module, rate, std::min<std::size_t>(4096, pcm.size() - done), pcm.data() + done);
        // No frames means the song has ended; without the break the loop would never finish. The
        // caller sees this as a result shorter than it asked for.
        if (got == 0) break;
        done += got;
    }
    pcm.resize(done);
    return pcm;
}

double Peak(const std::vector<float>& pcm, std::size_t begin, std::size_t end)
{
    double peak = 0.0;
    for (std::size_t i = begin; i < std::min(end, pcm.size()); ++i) {
        peak = std::max(peak, static_cast<double>(std::fabs(pcm[i])));
    }
    return peak;
}

double RmsDb(const std::vector<float>& pcm, std::size_t begin, std::size_t end)
{
    end = std::min(end, pcm.size());
    // The same value that digital silence gives below, where 1e-20 keeps the logarithm off zero.
    if (end <= begin) return -200.0;
    double sum = 0.0;
    for (std::size_t i = begin; i < end; ++i) sum += static_cast<double>(pcm[i]) * pcm[i];
    // The mean is of squares, hence 10 and not 20: a constant 0.5 gives 10 * log10(0.25), about -6
    // dB.
    return 10.0 * std::log10(sum / static_cast<double>(end - begin) + 1e-20);
}

namespace {

// Energy of one frequency in a Hann-windowed block (Goertzel).
double EnergyAt(const float* x, int count, double hz, int rate)
{
    const double coefficient = 2.0 * std::cos(2.0 * std::numbers::pi * hz / rate);
    double s1 = 0.0;
    double s2 = 0.0;
    for (int i = 0; i < count; ++i) {
        // Fades both ends of the block to zero, so that cutting the sound there smears less energy
        // onto neighbouring notes.
        const double window = 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * i / (count - 1));
        const double s = x[i] * window + coefficient * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

}  // namespace

std::vector<double> PitchClassShares(const std::vector<float>& pcm, int rate)
{
    constexpr int kBlock = 4096;
    std::vector<double> energy(12, 0.0);
    // Whole blocks only: a shorter tail is left out, and fewer than 4096 samples give twelve
    // zeros.
    for (std::size_t start = 0; start + kBlock <= pcm.size(); start += kBlock) {
        for (int midi = 45; midi <= 93; ++midi) {
            // Note 69 is the A at 440 Hz and 81 gives 880; both land in class 9, since 69 % 12 and
            // 81 % 12 are 9.
            const double hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
            energy[midi % 12] += EnergyAt(pcm.data() + start, kBlock, hz, rate);
        }
    }
    double total = 0.0;
    for (double e : energy) total += e;
    for (double& e : energy) e = total > 0.0 ? e / total : 0.0;
    return energy;
}

double ZeroCrossingRate(const std::vector<float>& pcm, int rate, std::size_t begin, std::size_t end)
{
    end = std::min(end, pcm.size());
    int crossings = 0;
    for (std::size_t i = begin + 1; i < end; ++i) {
        // Zero counts as positive, so silence has no crossings. A 440 Hz sine crosses about 880
        // times a second.
        if ((pcm[i - 1] < 0.0f) != (pcm[i] < 0.0f)) ++crossings;
    }
    return end > begin ? crossings * static_cast<double>(rate) / static_cast<double>(end - begin)
                       : 0.0;
}

}  // namespace audio_test
