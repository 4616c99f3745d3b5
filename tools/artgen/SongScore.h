// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// A song as the composer writes it: notes as MIDI pitches, instruments as synthesized
// samples, a few effects by meaning. The module writers turn it into tracker files.
#include <string>
#include <string_view>
#include <vector>

#include "SynthSample.h"

namespace audio {

constexpr int kRowsPerPattern = 64;
constexpr int kNoNote = -1;
constexpr int kNoteCut = -2;  // silences the channel

enum class Effect {
    None,
    Arpeggio,      // param 0xXY: the note, +X and +Y semitones in turn each tick
    Vibrato,       // param 0xXY: speed X, depth Y
    VolumeSlide,   // param 0xX0 up by X, 0x0Y down by Y, each tick after the first
    NoteCut,       // param: the tick the note stops on
    PositionJump,  // param: the order to continue from after this row
    SetSpeed,      // param: ticks per row
    SetTempo,      // param: beats per minute (32..255)
};

struct Cell {
    int note = kNoNote;  // MIDI pitch (60 = middle C), kNoNote or kNoteCut
    int instrument = 0;  // 1-based index into Score::instruments; every note names one
    int volume = -1;     // 0..64; -1 leaves it to the instrument
    Effect effect = Effect::None;
    int param = 0;
};

class Pattern {
public:
    explicit Pattern(int channels);
    int Channels() const { return channels_; }
    // Throws std::out_of_range for a row or channel outside the pattern.
    Cell& At(int row, int channel);
    const Cell& At(int row, int channel) const;

private:
    int channels_;
    std::vector<Cell> cells_;
};

struct Score {
    std::string title;
    int channels = 4;
    int speed = 6;          // ticks per row at the start
    int tempo = 125;        // beats per minute at the start
    std::vector<int> pans;  // per channel, 0 (left) .. 255 (right); empty: the format's own
    std::vector<SynthSample> instruments;
    std::vector<Pattern> patterns;
    std::vector<int> order;  // pattern numbers in play order

    // A fresh empty pattern; returns its number.
    int AddPattern();
};

// "C4" = 60, "A#3" = 58, "Bb3" = 58. Throws std::invalid_argument for anything else.
int NoteFromName(std::string_view name);

}  // namespace audio
