// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// The trace: one JSON line per frame with every game variable, the object lists, the
// sound calls of the frame and a hash of the frame's picture.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "sound/SoundSystem.h"

class TForm1;
class CDXSurface;

// Shortest text that reads back to the same 32-bit float.
std::string FormatFloat(float value);

// One sound call as Name(arg,...), handles written as the form's field names.
std::string FormatCue(const sound::Cue& cue, const TForm1& form);

// Appends one trace line, without the newline, to `out`.
void AppendTraceLine(std::string& out, int64_t frame, const TForm1& form,
                     std::span<const sound::Cue> cues, uint64_t pictureHash);
// One trace line, without the newline.
std::string TraceLine(int64_t frame, const TForm1& form, std::span<const sound::Cue> cues,
                      uint64_t pictureHash);
