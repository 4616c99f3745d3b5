// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT

#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "Audio.h"
#include "ModuleMod.h"
#include "ModuleS3m.h"
#include "SongBook.h"
#include "SynthSoundEffects.h"
#include "WavWriter.h"

namespace {

// Renders songs and sound samples to bytes and stores them on disk under fixed names.
// WriteAudioAssets walks a table that pairs a file name with a maker function, so a file is
// encoded whole in memory before WriteFile opens anything. The first failure, thrown by a maker or
// returned by WriteFile, ends the run with its reason, and files finished earlier stay in place.
constexpr int kEffectRate = 44100;

// Written beside the target and renamed into place, so a failed run never leaves a
// half-written file under the real name.
std::string WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes)
{
    std::filesystem::path part = path;
    part += ".part";
    {
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Failures to open, write or flush leave the stream in a failed state, so one test after
        // close() covers them.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(part, ignored);
            return "cannot write " + part.string();
        }
    }
    std::error_code error;
    std::filesystem::rename(part, path, error);
    if (error) {
        std::filesystem::remove(part, error);
        return "cannot rename " + part.string() + " to " + path.string();
    }
    return "";
}

struct AudioFile {
    const char* name;
    // Runs only when the loop reaches this entry, inside its try block.
    std::function<std::vector<uint8_t>()> make;
};

}  // namespace

std::string WriteAudioAssets(const std::filesystem::path& dir)
{
    const AudioFile files[] = {
        {"korvald_intro.s3m", [] { return audio::EncodeS3m(audio::ComposeIntroSong()); }},
        {"korvald_game.mod", [] { return audio::EncodeMod(audio::ComposeGameSong()); }},
        {"korvald_missile.wav",
         [] { return audio::EncodeWavMono16(audio::MakeMissileLaunch(kEffectRate), kEffectRate); }},
        {"korvald_boom.wav",
         [] { return audio::EncodeWavMono16(audio::MakeExplosion(kEffectRate), kEffectRate); }},
    };
    for (const AudioFile& file : files) {
        std::vector<uint8_t> bytes;
        try {
            bytes = file.make();
        } catch (const std::exception& e) {
            return std::string(file.name) + ": " + e.what();
        }
        // `dir` must exist already, since opening the part file creates no folders.
        std::string error = WriteFile(dir / file.name, bytes);
        if (!error.empty()) return error;
    }
    return "";
}
