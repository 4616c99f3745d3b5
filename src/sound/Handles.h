// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#pragma once
// What the song and sample handles of the sound calls hold. A handle whose file did not
// load holds nothing and plays nothing.
#include <memory>
#include <optional>
#include <string>

#include "sound/Pcm.h"
#include "sound/Song.h"

struct FMUSIC_MODULE {
    std::string name;
    std::unique_ptr<sound::Song> song;  // null when not loaded
};

struct FSOUND_SAMPLE {
    std::string name;
    std::optional<sound::PcmSound> pcm;  // empty when not loaded
    unsigned mode = 0;
};
