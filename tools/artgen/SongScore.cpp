// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "SongScore.h"

#include <stdexcept>

namespace audio {

// Holds the score's data and turns note names into the pitches its cells store. A Pattern is one
// flat array, row after row, that starts out with empty cells; both forms of At share the bounds
// check and index of the const one. AddPattern returns an index because growing the list can
// invalidate references to earlier patterns.
Pattern::Pattern(int channels)
    : channels_(channels), cells_(static_cast<size_t>(channels) * kRowsPerPattern)
{
}

Cell& Pattern::At(int row, int channel)
{
    return const_cast<Cell&>(static_cast<const Pattern&>(*this).At(row, channel));
}

const Cell& Pattern::At(int row, int channel) const
{
    if (row < 0 || row >= kRowsPerPattern || channel < 0 || channel >= channels_) {
        throw std::out_of_range("row " + std::to_string(row) + " channel " +
                                std::to_string(channel) + " lies outside the pattern");
    }
    return cells_[static_cast<size_t>(row) * channels_ + channel];
}

int Score::AddPattern()
{
    patterns.emplace_back(channels);
    return static_cast<int>(patterns.size()) - 1;
}

int NoteFromName(std::string_view name)
{
    static constexpr int kSemitones[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
    const auto bad = [&] {
        return std::invalid_argument("bad note name '" + std::string(name) + "'");
    };
    if (name.size() < 2 || name.size() > 3) throw bad();
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') throw bad();
    int semitone = kSemitones[letter - 'A'];
    size_t pos = 1;
    if (name[pos] == '#' || name[pos] == 'b') {
        // A flat on C goes below zero and so lands in the octave beneath: Cb4 is 60 - 1 = 59, the
        // same as B3.
        semitone += name[pos] == '#' ? 1 : -1;
        ++pos;
    }
    // The length is tested first, so "C#" fails before the missing digit is read.
    if (pos + 1 != name.size() || name[pos] < '0' || name[pos] > '8') throw bad();
    return (name[pos] - '0' + 1) * 12 + semitone;
}

}  // namespace audio
