// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "SongWriting.h"

#include <charconv>
#include <stdexcept>
#include <string>
#include <vector>

namespace audio {

namespace {

// Turns short texts into pattern cells. Tokens splits a text into views of the caller's
// characters, which must outlive them; PlacePhrase then moves down the rows by each note's length,
// and PlaceSteps by one row a token. PlaceJump works on a pattern that is already filled, looking
// for a cell with room. Cells are written as the text is read, so an exception part way leaves the
// earlier ones in place.
std::vector<std::string_view> Tokens(std::string_view text)
{
    // Spaces, line breaks and bar lines all separate tokens.
    const auto separator = [](char c) { return c == ' ' || c == '\n' || c == '|'; };
    std::vector<std::string_view> tokens;
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && separator(text[pos])) ++pos;
        size_t end = pos;
        while (end < text.size() && !separator(text[end])) ++end;
        if (end > pos) tokens.push_back(text.substr(pos, end - pos));
        pos = end;
    }
    return tokens;
}

}  // namespace

int PlacePhrase(Pattern& pattern, int channel, int row, int instrument, std::string_view phrase,
                const PhraseStyle& style)
{
    for (std::string_view token : Tokens(phrase)) {
        const size_t colon = token.find(':');
        int rows = 0;
        if (colon == std::string_view::npos ||
            std::from_chars(token.data() + colon + 1, token.data() + token.size(), rows).ec !=
                std::errc{} ||
            rows < 1) {
            throw std::invalid_argument("bad phrase token '" + std::string(token) + "'");
        }
        const std::string_view pitch = token.substr(0, colon);
        if (style.clipAtEnd && row >= kRowsPerPattern) break;
        Cell& cell = pattern.At(row, channel);
        if (pitch == "r") {
            // Instrument and volume stay as they are: a cut starts no sound.
            cell.note = kNoteCut;
        } else {
            cell.note = NoteFromName(pitch) + style.transpose;
            cell.instrument = instrument;
            cell.volume = style.volume;
            // Without this test a value of 0 would start the loop on the note's own row and put
            // vibrato on the whole note. With 4, a note of 6 rows gets it on its rows 4 and 5.
            if (style.vibratoAfterRows > 0) {
                for (int r = style.vibratoAfterRows; r < rows; ++r) {
                    if (style.clipAtEnd && row + r >= kRowsPerPattern) break;
                    Cell& held = pattern.At(row + r, channel);
                    held.effect = Effect::Vibrato;
                    held.param = style.vibratoParam;
                }
            }
        }
        row += rows;
    }
    // At() checks just the rows that are written. A last note can start inside the pattern and
    // still last too long: 8 rows from row 60 end at 68, which is caught here.
    if (!style.clipAtEnd && row > kRowsPerPattern) {
        throw std::out_of_range("phrase runs past the end of the pattern");
    }
    return row;
}

void PlaceSteps(Pattern& pattern, int channel, int row, std::string_view steps,
                std::span<const Hit> kit)
{
    for (std::string_view token : Tokens(steps)) {
        if (token.size() != 1) {
            throw std::invalid_argument("bad step '" + std::string(token) + "'");
        }
        if (token[0] != '.') {
            const Hit* found = nullptr;
            for (const Hit& hit : kit) {
                // The search runs on after a match, so the last entry wins if a symbol appears
                // twice.
                if (hit.symbol == token[0]) found = &hit;
            }
            if (found == nullptr) {
                throw std::invalid_argument("no drum for step '" + std::string(token) + "'");
            }
            Cell& cell = pattern.At(row, channel);
            cell.note = found->note;
            cell.instrument = found->instrument;
            cell.volume = found->volume;
        }
        // Empty steps count as well, which keeps later hits on their rows.
        ++row;
    }
}

void PlaceJump(Pattern& pattern, int row, int order)
{
    for (int channel = 0; channel < pattern.Channels(); ++channel) {
        Cell& cell = pattern.At(row, channel);
        // A cell that starts a note is still free if it leaves the volume to the instrument. A
        // note cut counts as taken even though its volume is -1.
        if (cell.effect == Effect::None && cell.volume < 0 && cell.note != kNoteCut) {
            cell.effect = Effect::PositionJump;
            cell.param = order;
            return;
        }
    }
    throw std::invalid_argument("no free cell for the jump in row " + std::to_string(row));
}

}  // namespace audio
