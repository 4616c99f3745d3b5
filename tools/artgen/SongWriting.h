// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// Helpers the songs are written with: phrases of notes with lengths, and step strings
// for drums.
#include <span>
#include <string_view>

#include "SongScore.h"

namespace audio {

struct PhraseStyle {
    int volume = -1;
    int transpose = 0;
    // Notes longer than this many rows get vibrato from that row on (0: never).
    int vibratoAfterRows = 0;
    int vibratoParam = 0;
    bool clipAtEnd = false;  // drop what runs past the pattern (echoes) instead of failing
};

// Writes a phrase of "note:rows" tokens ("A4:2 C5:2 r:4 | E5:8") on one channel from
// `row`. A rest silences the note before it; '|' only separates bars for the reader.
// Returns the row after the phrase. Throws std::invalid_argument for a bad token and
// std::out_of_range for a phrase that runs past the pattern.
int PlacePhrase(Pattern& pattern, int channel, int row, int instrument, std::string_view phrase,
                const PhraseStyle& style = {});

struct Hit {
    char symbol;
    int instrument;
    int note;
    int volume;
};

// One token a row from `row`: '.' leaves the row empty, any other symbol is looked up
// in `kit`; '|' only separates bars. Throws std::invalid_argument for an unknown symbol.
void PlaceSteps(Pattern& pattern, int channel, int row, std::string_view steps,
                std::span<const Hit> kit);

// After `row`, play continues at `order`. The jump takes the first cell of the row that
// has neither an effect nor a volume (a MOD cell holds only one of them); throws
// std::invalid_argument when there is none.
void PlaceJump(Pattern& pattern, int row, int order);

}  // namespace audio
