// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "ModuleS3m.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string>

namespace audio {

namespace {

// Turns a Score into the bytes of a ScreamTracker 3 module. EncodeS3m checks the score's limits,
// then lays the header, order list, pointer tables and pan table into one zero-filled buffer and
// reserves the instrument headers behind them. MapPitch tunes each instrument, and PackPattern
// needs those tunings to turn MIDI notes into tracker notes, so they are all worked out before the
// first pattern is packed. Patterns and then sample data are appended, and their positions go back
// into the tables in units of 16 bytes. A value that a check rejects ends the encoding with an
// exception built by Fail.
constexpr int kMaxChannels = 16;  // eight left and eight right sample channels
constexpr int kMaxOrders = 255;
constexpr int kHeaderSize = 96;
constexpr int kInstrumentSize = 80;
constexpr uint8_t kOrderEnd = 255;
constexpr uint8_t kNoteOff = 254;
constexpr uint8_t kEmptyNote = 255;
constexpr uint8_t kStereo = 0x80;
// Sets the title song about as loud as the game's song.
constexpr uint8_t kMasterVolume = 0x3C;

// Only builds the exception; the caller throws it, so the exit stays visible at the place of the
// check.
std::invalid_argument Fail(const std::string& what) { return std::invalid_argument(what); }

// Where a cell sits, spelled out only when something there is wrong.
struct Place {
    // Pattern, row and channel count from zero, in the messages too.
    size_t pattern;
    int row;
    int channel;
    std::string Text() const
    {
        return "pattern " + std::to_string(pattern) + " row " + std::to_string(row) + " channel " +
               std::to_string(channel);
    }
};

// How one instrument's MIDI notes map onto tracker notes: tracker note = MIDI - 12 +
// octaveShift * 12, played at middleCRate for tracker C-4.
struct PitchMap {
    int octaveShift = 0;
    // Samples per second at tracker C-4. MapPitch replaces the default with a rate between about
    // 11314 and 22627, half an octave either side of 16000.
    uint32_t middleCRate = 8363;
};

// Splits the tuning into a rate and whole octaves that cancel out. A 44100 Hz sample with root 60
// has exact = 44100, log2(44100 / 16000) = 1.46 rounds to a shift of 1, and the rate becomes
// 22050. MIDI 60 is then written one octave higher, as C-5, which doubles 22050 back to 44100.
PitchMap MapPitch(const SynthSample& sample)
{
    // The rate that plays MIDI 60 on tracker C-4, then whole octaves to keep it in the
    // range every player handles.
    const double exact = sample.rate * std::pow(2.0, (60.0 - sample.rootMidi) / 12.0);
    // The logarithm needs a rate above zero; EncodeS3m rejects other rates before it calls this.
    const int shift = static_cast<int>(std::lround(std::log2(exact / 16000.0)));
    PitchMap map;
    map.octaveShift = shift;
    map.middleCRate = static_cast<uint32_t>(std::lround(exact * std::pow(2.0, -shift)));
    return map;
}

// Rounds up to the next multiple of 16: 97 becomes 112, while 96 stays 96.
size_t Align16(size_t offset) { return (offset + 15) & ~size_t{15}; }

// Low byte first, whatever the host's byte order. It overwrites bytes that exist already, so the
// buffer must reach at least to at + 1.
void PutWord(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    out[at] = static_cast<uint8_t>(value & 0xFF);
    out[at + 1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

void PutDword(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    PutWord(out, at, value & 0xFFFF);
    PutWord(out, at + 2, value >> 16);
}

// Cuts longer text at width and writes no terminator. Callers rely on the zero-filled buffer for
// that: the title uses 27 bytes, so byte 27 stays 0 in front of the mark at 28.
void PutText(std::vector<uint8_t>& out, size_t at, const std::string& text, size_t width)
{
    for (size_t i = 0; i < width && i < text.size(); ++i)
        out[at + i] = static_cast<uint8_t>(text[i]);
}

// Returns the command byte and its parameter. Commands are numbered by letter, A = 1 to T = 20,
// and a parameter outside the command's range throws with the cell's place.
std::array<uint8_t, 2> EffectBytes(const Cell& cell, const Place& place)
{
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
        case Effect::SetSpeed:
            return {1, in(1, 255)};  // A
        case Effect::PositionJump:
            return {2, in(0, kMaxOrders - 1)};  // B
        case Effect::VolumeSlide:
            return {4, in(0, 0xFF)};  // D
        case Effect::Vibrato:
            return {8, in(0, 0xFF)};  // H
        case Effect::Arpeggio:
            return {10, in(0, 0xFF)};  // J
        case Effect::NoteCut:
            // The high nibble C picks the note cut among the S commands and the low nibble holds
            // the tick, so a cut at tick 3 gives 0xC3. This is why the range stops at 15.
            return {19, static_cast<uint8_t>(0xC0 | in(0, 15))};  // SCx
        case Effect::SetTempo:
            return {20, in(33, 255)};  // T
    }
    return {0, 0};
}

// Writes, row by row, one entry for each cell that holds something: a byte with channel and flags,
// then note and instrument, volume, and effect with parameter, each group only if its flag is set.
// Readers take the groups in this order, so it must not change.
std::vector<uint8_t> PackPattern(const Pattern& pattern, const Score& score,
                                 const std::vector<PitchMap>& maps, size_t number)
{
    std::vector<uint8_t> packed = {0, 0};  // room for the packed length
    for (int row = 0; row < kRowsPerPattern; ++row) {
        for (int channel = 0; channel < pattern.Channels(); ++channel) {
            const Cell& cell = pattern.At(row, channel);
            const Place place{number, row, channel};
            // Instrument 0 means none and the others count from 1, hence the - 1 at each lookup.
            // Checking here keeps those lookups inside maps and score.instruments.
            if (cell.instrument < 0 || cell.instrument > static_cast<int>(maps.size())) {
                throw Fail(place.Text() + ": no instrument " + std::to_string(cell.instrument));
            }
            uint8_t what = static_cast<uint8_t>(channel);
            std::array<uint8_t, 2> noteBytes = {kEmptyNote, 0};
            if (cell.note >= 0) {
                if (cell.instrument == 0)
                    throw Fail(place.Text() + ": a note without its instrument");
                // MIDI 69 with an octave shift of 1 gives 69 - 12 + 12 = 69, that is octave 5,
                // semitone 9, stored as 0x59. The limit of 96 keeps the octave at 7 or less, so a
                // real note can't collide with kNoteOff or kEmptyNote.
                const int n = cell.note - 12 + maps[cell.instrument - 1].octaveShift * 12;
                if (n < 0 || n >= 96) {
                    throw Fail(place.Text() + ": note " + std::to_string(cell.note) +
                               " lies outside the eight octaves of '" +
                               score.instruments[cell.instrument - 1].name + "'");
                }
                noteBytes = {static_cast<uint8_t>(((n / 12) << 4) | (n % 12)),
                             static_cast<uint8_t>(cell.instrument)};
            } else if (cell.note == kNoteCut) {
                noteBytes = {kNoteOff, 0};
            } else if (cell.instrument != 0) {
                noteBytes = {kEmptyNote, static_cast<uint8_t>(cell.instrument)};
            }
            // An instrument without a note still counts as a note entry, with kEmptyNote in the
            // note byte.
            const bool hasNote = noteBytes[0] != kEmptyNote || noteBytes[1] != 0;
            const bool hasVolume = cell.volume >= 0;
            const bool hasEffect = cell.effect != Effect::None;
            if (cell.volume > 64) throw Fail(place.Text() + ": volume above 64");
            // Empty cells must be skipped, not just to save space: on channel 0 an entry without
            // flags would be a 0 byte, which means end of row.
            if (!hasNote && !hasVolume && !hasEffect) continue;
            if (hasNote) what |= 0x20;
            if (hasVolume) what |= 0x40;
            if (hasEffect) what |= 0x80;
            packed.push_back(what);
            if (hasNote) packed.insert(packed.end(), noteBytes.begin(), noteBytes.end());
            if (hasVolume) packed.push_back(static_cast<uint8_t>(cell.volume));
            if (hasEffect) {
                const auto effect = EffectBytes(cell, place);
                packed.insert(packed.end(), effect.begin(), effect.end());
            }
        }
        packed.push_back(0);  // end of row
    }
    // The stored length includes its own two bytes, which is why they are reserved at the start
    // and filled in last.
    PutWord(packed, 0, static_cast<uint32_t>(packed.size()));
    return packed;
}

std::vector<uint8_t> SampleBytes(const SynthSample& sample, size_t length)
{
    std::vector<uint8_t> bytes;
    bytes.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        const long v =
            std::clamp(std::lround(static_cast<double>(sample.pcm[i]) * 32767.0), -32768L, 32767L);
        const auto unsignedValue = static_cast<uint16_t>(v + 32768);
        bytes.push_back(static_cast<uint8_t>(unsignedValue & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unsignedValue >> 8));
    }
    return bytes;
}

}  // namespace

std::vector<uint8_t> EncodeS3m(const Score& score)
{
    if (score.channels < 1 || score.channels > kMaxChannels) {
        throw Fail("an S3M holds 1 to 16 channels");
    }
    // The limit is even, so padding an odd list can't push the count beyond 254.
    if (score.order.empty() || score.order.size() > kMaxOrders - 1) {
        throw Fail("the order list must hold 1 to 254 entries");
    }
    if (score.instruments.size() > 99) throw Fail("more than 99 instruments");
    if (score.patterns.empty() || score.patterns.size() > 100) {
        throw Fail("an S3M holds 1 to 100 patterns");
    }
    for (int index : score.order) {
        if (index < 0 || index >= static_cast<int>(score.patterns.size())) {
            throw Fail("the order list names pattern " + std::to_string(index) +
                       ", which does not exist");
        }
    }
    if (!score.pans.empty() && static_cast<int>(score.pans.size()) != score.channels) {
        throw Fail("one pan per channel, or none");
    }
    if (score.speed < 1 || score.speed > 255 || score.tempo < 33 || score.tempo > 255) {
        throw Fail("start speed or tempo out of range");
    }

    // Orders, padded to an even count as players expect.
    const size_t orderCount = score.order.size() + score.order.size() % 2;
    const size_t insCount = score.instruments.size();
    const size_t patCount = score.patterns.size();
    const size_t pointersAt = kHeaderSize + orderCount;
    const size_t panAt = pointersAt + 2 * insCount + 2 * patCount;

    // The 32 bytes at the end are the pan table, one byte per possible channel. Since the buffer
    // starts as zeros, fields not set below read as 0.
    std::vector<uint8_t> out(Align16(panAt + 32), 0);
    PutText(out, 0, score.title, 27);
    out[28] = 0x1A;
    out[29] = 16;  // module type: ScreamTracker 3
    PutWord(out, 32, static_cast<uint32_t>(orderCount));
    PutWord(out, 34, static_cast<uint32_t>(insCount));
    PutWord(out, 36, static_cast<uint32_t>(patCount));
    PutWord(out, 40, 0x1320);  // written as by ScreamTracker 3.20
    PutWord(out, 42, 2);       // samples are unsigned
    PutText(out, 44, "SCRM", 4);
    out[48] = 64;  // global volume
    out[49] = static_cast<uint8_t>(score.speed);
    out[50] = static_cast<uint8_t>(score.tempo);
    out[51] = kStereo | kMasterVolume;
    out[53] = 252;  // the pan table below is valid

    // Channel settings: codes 0-7 are left channels, 8-15 right; the pan table refines them.
    int left = 0;
    int right = 0;
    for (int channel = 0; channel < 32; ++channel) {
        uint8_t code = 255;  // unused
        if (channel < score.channels) {
            const int pan =
                score.pans.empty() ? (channel % 2 == 0 ? 64 : 192) : score.pans[channel];
            if (pan < 0 || pan > 255)
                throw Fail("pan out of range on channel " + std::to_string(channel));
            // A channel goes to its own side until the eight codes there are used up, then to the
            // other. With nine left-panned channels the ninth gets code 8, and its pan entry still
            // places it on the left. At most 16 channels means that one side has room each time.
            const bool onLeft = pan < 128 ? left < 8 : right >= 8;
            code = static_cast<uint8_t>(onLeft ? left++ : 8 + right++);
            // Scales 0..255 down to the 4 bits of the table, with 0x20 marking the entry as set.
            // The default pans 64 and 192 become 4 and 11, stored as 0x24 and 0x2B.
            out[panAt + channel] = static_cast<uint8_t>(0x20 | ((pan * 15 + 127) / 255));
        }
        out[64 + channel] = code;
    }
    for (size_t i = 0; i < orderCount; ++i) {
        out[kHeaderSize + i] =
            i < score.order.size() ? static_cast<uint8_t>(score.order[i]) : kOrderEnd;
    }

    // Kept in instrument order, so that PackPattern finds the tuning of instrument n at n - 1.
    std::vector<PitchMap> maps;
    for (const SynthSample& sample : score.instruments) {
        if (sample.rate <= 0.0) throw Fail("instrument '" + sample.name + "' has no sample rate");
        if (sample.volume < 0 || sample.volume > 64) {
            throw Fail("instrument '" + sample.name + "' has a volume outside 0..64");
        }
        if (sample.loopLength > 0 && sample.loopStart + sample.loopLength > sample.pcm.size()) {
            throw Fail("instrument '" + sample.name + "': loop runs past the end of the sample");
        }
        maps.push_back(MapPitch(sample));
    }

    // Instrument headers, then patterns, then sample data, each on a 16-byte boundary.
    const size_t instrumentsAt = out.size();
    out.resize(instrumentsAt + insCount * kInstrumentSize, 0);
    for (size_t p = 0; p < patCount; ++p) {
        // PackPattern puts the channel number into the low bits of the entry byte, next to the
        // flags; matching the checked channel count keeps it at 15 or less.
        if (score.patterns[p].Channels() != score.channels) {
            throw Fail("pattern " + std::to_string(p) + " has the wrong number of channels");
        }
        const std::vector<uint8_t> packed = PackPattern(score.patterns[p], score, maps, p);
        out.resize(Align16(out.size()), 0);
        // Pattern pointers follow all the instrument pointers in the table. The position must be
        // taken after the alignment and before the insert.
        PutWord(out, pointersAt + 2 * insCount + 2 * p, static_cast<uint32_t>(out.size() / 16));
        out.insert(out.end(), packed.begin(), packed.end());
    }
    for (size_t i = 0; i < insCount; ++i) {
        const SynthSample& sample = score.instruments[i];
        const bool looped = sample.loopLength > 0;
        // Samples behind the loop end are never reached, so they are left out: a loop of 500 from
        // 1000 stores 1500 samples of a 2000-sample sound.
        const size_t length = looped ? sample.loopStart + sample.loopLength : sample.pcm.size();
        out.resize(Align16(out.size()), 0);
        const size_t dataPointer = out.size() / 16;
        if (dataPointer > 0xFFFFFF) throw Fail("the module grew too large");
        const std::vector<uint8_t> data = SampleBytes(sample, length);
        out.insert(out.end(), data.begin(), data.end());

        const size_t at = instrumentsAt + i * kInstrumentSize;
        PutWord(out, pointersAt + 2 * i, static_cast<uint32_t>(at / 16));
        out[at] = 1;  // a sample instrument
        PutText(out, at + 1, sample.name, 12);
        // The 24-bit data pointer is split, high byte first and then the low word: 0x012345 is
        // stored as 01 45 23. The check above keeps it within those three bytes.
        out[at + 13] = static_cast<uint8_t>(dataPointer >> 16);
        PutWord(out, at + 14, static_cast<uint32_t>(dataPointer & 0xFFFF));
        // Length and loop points count samples, not bytes; the data itself takes twice as many
        // bytes.
        PutDword(out, at + 16, static_cast<uint32_t>(length));
        PutDword(out, at + 20, static_cast<uint32_t>(looped ? sample.loopStart : 0));
        PutDword(out, at + 24,
                 static_cast<uint32_t>(looped ? sample.loopStart + sample.loopLength : 0));
        out[at + 28] = static_cast<uint8_t>(sample.volume);
        out[at + 31] = static_cast<uint8_t>((looped ? 1 : 0) | 4);  // loop, 16-bit
        PutDword(out, at + 32, maps[i].middleCRate);
        PutText(out, at + 48, sample.name, 27);
        PutText(out, at + 76, "SCRS", 4);
    }
    return out;
}

}  // namespace audio
