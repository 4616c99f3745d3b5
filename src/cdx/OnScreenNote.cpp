// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include "cdx/OnScreenNote.h"

#include "cdx/Platform.h"

namespace cdx {

namespace {

constexpr int64_t kNoteMicros = 3'000'000;

struct Note {
    std::string text;
    int64_t until = 0;
};

Note& TheNote()
{
    static Note note;
    return note;
}

}  // namespace

void ShowNote(std::string text) { TheNote() = {std::move(text), NowMicros() + kNoteMicros}; }

std::string CurrentNote()
{
    Note& note = TheNote();
    // No timer runs: the note expires when somebody asks for it. Shown at 1,000,000, it is still
    // returned at 3,999,999 and cleared from 4,000,000 on.
    if (!note.text.empty() && NowMicros() >= note.until) note.text.clear();
    return note.text;
}

}  // namespace cdx
