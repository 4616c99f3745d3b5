// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "ModuleMod.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace audio {

namespace {

// Encodes a Score as a four-channel, 31-sample MOD file in memory. EncodeMod checks the score's
// limits, gives each instrument a pitch map and 8-bit sample data, then appends the header, order
// table, patterns and samples in the fixed order the format demands. Pattern cells depend on the
// pitch maps, and the start settings are worked out before the first cell is written so they can
// be merged into free effect columns. Whatever the format cannot hold throws
// std::invalid_argument, so a caller never receives half a file.
constexpr int kChannels = 4;
constexpr int kMaxSamples = 31;
constexpr int kMaxPatterns = 64;
constexpr int kMaxOrders = 128;
// The sample header counts 16-bit words in a 16-bit field, which caps a sample at 65535 words.
constexpr size_t kMaxSampleBytes = 65535 * 2;

// Periods are clock divisors, so a smaller one sounds higher, and an octave halves it: 856, 428,
// 214. EncodeCell indexes this table in semitones.
constexpr std::array<int, 36> kPeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,  // C-1 .. B-1
    428, 404, 381, 360, 340, 320, 302, 285, 269, 254, 240, 226,  // C-2 .. B-2
    214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113,  // C-3 .. B-3
};
constexpr int kIndexOfC3 = 24;

// How one instrument's MIDI notes map onto tracker notes.
struct PitchMap {
    int midiAtC3 = 60;  // the MIDI note tracker C-3 plays
    int finetune = 0;   // eighths of a semitone, -8..7
};

// Finds which MIDI note sounds when the sample is played at the C-3 rate, rounds it to a whole
// note and leaves the rest to finetune. If C-3 sounds as 60.3, midiAtC3 is 60 and finetune is (60
// - 60.3) * 8 = -2.4, rounded to -2, which pulls the pitch back down. The rate must be positive;
// EncodeMod checks that first.
PitchMap MapPitch(const SynthSample& sample)
{
    const double exact = sample.rootMidi + 12.0 * std::log2(ModNoteRate(kIndexOfC3) / sample.rate);
    PitchMap map;
    map.midiAtC3 = static_cast<int>(std::lround(exact));
    map.finetune = std::clamp(static_cast<int>(std::lround((map.midiAtC3 - exact) * 8.0)), -8, 7);
    return map;
}

// High byte first, as MOD headers store words: 300 becomes 0x01 0x2C. Bits above the sixteenth are
// dropped, so callers keep values within 65535.
void PutWordBE(std::vector<uint8_t>& out, size_t value)
{
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value & 0xFF));
}

// Writes exactly width bytes, padding with zeros or cutting the text, because the fields after it
// sit at fixed offsets. Text that fills the field gets no terminator.
void PutText(std::vector<uint8_t>& out, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
    }
}

std::invalid_argument Fail(const std::string& what) { return std::invalid_argument(what); }

// Where a cell sits, spelled out only when something there is wrong.
struct Place {
    size_t pattern;
    int row;
    int channel;
    std::string Text() const
    {
        return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
               std::to_string(channel);
    }
};

// Offsets here are in bytes; EncodeMod halves them into words when it writes the header.
struct Quantized {
    std::vector<int8_t> data;
    size_t loopStart = 0;   // bytes
    size_t loopLength = 2;  // bytes; 2 with start 0 means "no loop"
};

Quantized Quantize(const SynthSample& sample)
{
    const std::string who = "instrument '" + sample.name + "'";
    Quantized q;
    size_t length = sample.pcm.size();
    if (sample.loopLength > 0) {
        // The header stores both values in words, so an odd byte count would lose its last byte
        // when halved.
        if (sample.loopStart % 2 != 0 || sample.loopLength % 2 != 0) {
            throw Fail(who + ": loop start and length must be even");
        }
        if (sample.loopStart + sample.loopLength > length) {
            throw Fail(who + ": loop runs past the end of the sample");
        }
        length = sample.loopStart + sample.loopLength;  // nothing after the loop is ever played
        q.loopStart = sample.loopStart;
        q.loopLength = sample.loopLength;
    }
    // Pads an odd length with one silent byte to fill the last word: 5 samples become 6 bytes.
    q.data.resize(length + length % 2, 0);
    if (q.data.size() > kMaxSampleBytes) throw Fail(who + ": longer than 131070 bytes");
    for (size_t i = 0; i < length; ++i) {
        // Full scale 1.0 maps to 127. The clamp catches overshoots before the narrowing cast,
        // which would otherwise wrap them: 1.5 gives 191 and is held at 127.
        const long v = std::lround(static_cast<double>(sample.pcm[i]) * 127.0);
        q.data[i] = static_cast<int8_t>(std::clamp(v, -128L, 127L));
    }
    if (sample.loopLength == 0 && q.data.size() >= 2) {
        // A one-shot sample idles on its first word once finished: keep it silent.
        q.data[0] = 0;
        q.data[1] = 0;
    }
    return q;
}

// Returns the command nibble and its parameter byte. A parameter outside the command's range
// throws with the cell's place.
std::array<uint8_t, 2> EffectBytes(const Cell& cell, const Place& place)
{
    // Checks the range before narrowing, so a value such as 256 is reported instead of turning
    // into 0.
    const auto in = [&](int lo, int hi) {
        if (cell.param < lo || cell.param > hi) {
            throw Fail(place.Text() + ": effect value " + std::to_string(cell.param) +
                       " out of range");
        }
        return static_cast<uint8_t>(cell.param);
    };
    switch (cell.effect) {
        case Effect::None:
            return {0, 0};
        case Effect::Arpeggio:
            return {0x0, in(0, 0xFF)};
        case Effect::Vibrato:
            return {0x4, in(0, 0xFF)};
        case Effect::VolumeSlide:
            return {0xA, in(0, 0xFF)};
        case Effect::NoteCut:
            // Cut is a subcommand of E: the parameter's high nibble is C and the low one the tick,
            // so a cut at tick 3 gives 0xE, 0xC3.
            return {0xE, static_cast<uint8_t>(0xC0 | in(0, 15))};
        case Effect::PositionJump:
            return {0xB, in(0, kMaxOrders - 1)};
        case Effect::SetSpeed:
            // Speed and tempo share command F, and players tell them apart by value: below 32 is
            // speed, from 32 up is tempo. The two ranges must not overlap.
            return {0xF, in(1, 31)};
        case Effect::SetTempo:
            return {0xF, in(32, 255)};
    }
    return {0, 0};
}

std::array<uint8_t, 4> EncodeCell(const Cell& cell, const std::vector<PitchMap>& maps,
                                  const Score& score, const Place& place)
{
    // Instruments count from 1 and 0 means none, so the highest valid number equals the size of
    // maps.
    if (cell.instrument < 0 || cell.instrument > static_cast<int>(maps.size())) {
        throw Fail(place.Text() + ": no instrument " + std::to_string(cell.instrument));
    }
    int period = 0;
    if (cell.note >= 0) {
        const int instrument = cell.instrument;
        if (instrument == 0) throw Fail(place.Text() + ": a note without its instrument");
        // With midiAtC3 at 60, note 57 gives 24 + 57 - 60 = 21, period 254. The sample's own
        // tuning thus decides which MIDI notes fit the table.
        const int index = kIndexOfC3 + cell.note - maps[instrument - 1].midiAtC3;
        if (index < 0 || index >= static_cast<int>(kPeriods.size())) {
            throw Fail(place.Text() + ": note " + std::to_string(cell.note) +
                       " lies outside the three octaves of '" +
                       score.instruments[instrument - 1].name + "'");
        }
        period = kPeriods[index];
    }
    std::array<uint8_t, 2> effect = EffectBytes(cell, place);
    // One effect column: a volume or a cut takes it, so it cannot share it.
    const bool setsVolume = cell.volume >= 0 || cell.note == kNoteCut;
    // Volume travels as command C, and a note cut is written as volume 0, taking precedence over
    // any volume in the cell.
    if (setsVolume) {
        if (cell.effect != Effect::None)
            throw Fail(place.Text() + ": a volume and an effect in one cell");
        if (cell.volume > 64) throw Fail(place.Text() + ": volume above 64");
        effect = {0xC, static_cast<uint8_t>(cell.note == kNoteCut ? 0 : cell.volume)};
    }
    const int sample = cell.instrument;
    // The sample number is split over two bytes: its high nibble sits above the top period bits,
    // its low nibble above the effect command. Sample 17, period 428 (0x1AC) and volume 32 pack as
    // 0x11 0xAC 0x1C 0x20.
    return {static_cast<uint8_t>((sample & 0xF0) | ((period >> 8) & 0x0F)),
            static_cast<uint8_t>(period & 0xFF),
            static_cast<uint8_t>(((sample & 0x0F) << 4) | effect[0]), effect[1]};
}

// A note alone does not occupy the effect column, so a cell with a note can still be free.
bool FreeForEffect(const Cell& cell)
{
    return cell.effect == Effect::None && cell.volume < 0 && cell.note != kNoteCut;
}

// A MOD has no header fields for these: the start speed and tempo go into free cells of
// the first row played (cells without a note first), and each channel's pan (8xx) into
// its first free cell no later than its first note, so no note sounds from the wrong side.
struct StartSetting {
    int channel;
    int row;
    std::array<uint8_t, 2> effect;
};

// Reads the first played pattern on all four channels, so EncodeMod must have checked the order
// list and the channel counts before calling.
std::vector<StartSetting> StartSettings(const Score& score)
{
    const Pattern& first = score.patterns[score.order.front()];
    std::vector<StartSetting> settings;
    // Also counts cells claimed earlier in this function, so a pan never overwrites the speed or
    // tempo.
    const auto taken = [&](int row, int channel) {
        for (const StartSetting& s : settings) {
            if (s.row == row && s.channel == channel) return true;
        }
        return !FreeForEffect(first.At(row, channel));
    };
    std::vector<std::array<uint8_t, 2>> timing;
    // Players start at speed 6 and tempo 125, so those values need no cell.
    if (score.speed != 6) timing.push_back({0xF, static_cast<uint8_t>(score.speed)});
    if (score.tempo != 125) timing.push_back({0xF, static_cast<uint8_t>(score.tempo)});
    if (score.speed < 1 || score.speed > 31 || score.tempo < 32 || score.tempo > 255) {
        throw Fail("start speed or tempo out of range");
    }
    // Two passes: cells without a note first, then those with one. Entries leave from the back, so
    // tempo is placed before speed. With a note only on channel 0, a tempo goes to channel 1 and a
    // speed to channel 2, if those cells are free.
    for (bool withNote : {false, true}) {
        for (int channel = 0; channel < kChannels && !timing.empty(); ++channel) {
            if ((first.At(0, channel).note >= 0) == withNote && !taken(0, channel)) {
                settings.push_back({channel, 0, timing.back()});
                timing.pop_back();
            }
        }
    }
    if (!timing.empty()) throw Fail("no free cell in the first row for the speed and tempo");
    if (score.pans.empty()) return settings;
    if (score.pans.size() != kChannels) throw Fail("one pan per channel, or none");
    for (int channel = 0; channel < kChannels; ++channel) {
        const int pan = score.pans[channel];
        if (pan < 0 || pan > 255)
            throw Fail("pan out of range on channel " + std::to_string(channel));
        int row = 0;
        // A free cell on the note's own row still counts. A taken cell with a note ends the
        // search, and kRowsPerPattern then marks failure just as running off the pattern does.
        while (row < kRowsPerPattern && taken(row, channel)) {
            if (first.At(row, channel).note >= 0)
                row = kRowsPerPattern;  // a note came first
            else
                ++row;
        }
        if (row == kRowsPerPattern) {
            throw Fail("no free cell to pan channel " + std::to_string(channel) +
                       " before its first note");
        }
        settings.push_back({channel, row, {0x8, static_cast<uint8_t>(pan)}});
    }
    return settings;
}

}  // namespace

// An index outside the 36 notes throws std::out_of_range from at().
double ModNoteRate(int index) { return kAmigaClock / kPeriods.at(index); }

std::vector<uint8_t> EncodeMod(const Score& score)
{
    if (score.channels != kChannels) throw Fail("a MOD needs exactly 4 channels");
    if (score.instruments.size() > kMaxSamples) throw Fail("more than 31 instruments");
    if (score.order.empty() || score.order.size() > kMaxOrders) {
        throw Fail("the order list must hold 1 to 128 entries");
    }
    if (score.patterns.empty() || score.patterns.size() > kMaxPatterns) {
        throw Fail("a MOD holds 1 to 64 patterns");
    }
    int highest = 0;
    for (int index : score.order) {
        if (index < 0 || index >= static_cast<int>(score.patterns.size())) {
            throw Fail("the order list names pattern " + std::to_string(index) +
                       ", which does not exist");
        }
        highest = std::max(highest, index);
    }
    // Players count the stored patterns from the highest order entry.
    if (highest + 1 != static_cast<int>(score.patterns.size())) {
        throw Fail("pattern " + std::to_string(score.patterns.size() - 1) + " is never played");
    }

    // Both lists run parallel to score.instruments: instrument n is entry n - 1.
    std::vector<PitchMap> maps;
    std::vector<Quantized> samples;
    for (const SynthSample& sample : score.instruments) {
        if (sample.rate <= 0.0) throw Fail("instrument '" + sample.name + "' has no sample rate");
        if (sample.volume < 0 || sample.volume > 64) {
            throw Fail("instrument '" + sample.name + "' has a volume outside 0..64");
        }
        maps.push_back(MapPitch(sample));
        samples.push_back(Quantize(sample));
    }

    std::vector<uint8_t> out;
    PutText(out, score.title, 20);
    // The header has 31 records of 30 bytes whatever the score uses, so unused slots are written
    // too.
    for (int i = 0; i < kMaxSamples; ++i) {
        if (i < static_cast<int>(samples.size())) {
            const SynthSample& sample = score.instruments[i];
            const Quantized& q = samples[i];
            PutText(out, sample.name, 22);
            PutWordBE(out, q.data.size() / 2);
            // Finetune is a signed nibble in two's complement: -2 is stored as 0x0E.
            out.push_back(static_cast<uint8_t>(maps[i].finetune & 0x0F));
            out.push_back(static_cast<uint8_t>(sample.volume));
            PutWordBE(out, q.loopStart / 2);
            PutWordBE(out, q.loopLength / 2);
        } else {
            PutText(out, "", 22);
            PutWordBE(out, 0);
            out.push_back(0);
            out.push_back(0);
            PutWordBE(out, 0);
            // A loop of one word at start 0 means no loop, matching the defaults of Quantized.
            PutWordBE(out, 1);
        }
    }
    out.push_back(static_cast<uint8_t>(score.order.size()));
    out.push_back(0x7F);
    for (int i = 0; i < kMaxOrders; ++i) {
        out.push_back(
            static_cast<uint8_t>(i < static_cast<int>(score.order.size()) ? score.order[i] : 0));
    }
    // The signature falls at offset 20 + 31 * 30 + 2 + 128 = 1080, where players look for it to
    // recognise a four-channel, 31-sample module.
    PutText(out, "M.K.", 4);

    // Must precede StartSettings and the cell loop, which both read four channels without asking.
    for (size_t p = 0; p < score.patterns.size(); ++p) {
        if (score.patterns[p].Channels() != kChannels) {
            throw Fail("pattern " + std::to_string(p) + " does not have 4 channels");
        }
    }
    const std::vector<StartSetting> settings = StartSettings(score);
    for (size_t p = 0; p < score.patterns.size(); ++p) {
        for (int row = 0; row < kRowsPerPattern; ++row) {
            for (int channel = 0; channel < kChannels; ++channel) {
                const Cell& cell = score.patterns[p].At(row, channel);
                auto bytes = EncodeCell(cell, maps, score, {p, row, channel});
                if (static_cast<int>(p) == score.order.front()) {
                    for (const StartSetting& s : settings) {
                        if (s.row == row && s.channel == channel) {
                            // Replaces only the effect nibble; the upper one holds the low bits of
                            // the sample number. StartSettings chose cells with an empty effect
                            // column, so nothing is lost.
                            bytes[2] = static_cast<uint8_t>((bytes[2] & 0xF0) | s.effect[0]);
                            bytes[3] = s.effect[1];
                        }
                    }
                }
                out.insert(out.end(), bytes.begin(), bytes.end());
            }
        }
    }
    // Sample data follows back to back without separators. Players find each start by adding up
    // the header lengths, so the order must match the records above.
    for (const Quantized& q : samples) {
        for (int8_t v : q.data) out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}

}  // namespace audio
