// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// artgen: draws every picture and font of the game's art/ folder and composes its
// music and sounds. Same bytes on every run.
//
//   artgen --out DIR           write all assets into DIR (created if missing)
//   artgen --contact FILE.png  write a contact sheet of every frame and font
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>

#include "Audio.h"
#include "Pictures.h"
#include "Png.h"

namespace {

int Fail(const std::string& message)
{
    std::fprintf(stderr, "artgen: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path outDir;
    std::filesystem::path contactFile;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if ((arg == "--out" || arg == "--contact") && i + 1 < argc) {
            (arg == "--out" ? outDir : contactFile) = argv[++i];
        } else {
            return Fail("unknown or incomplete option '" + arg +
                        "'; use --out DIR and/or --contact FILE.png");
        }
    }
    if (outDir.empty() && contactFile.empty())
        return Fail("nothing to do; use --out DIR and/or --contact FILE.png");

    try {
        const PictureSet pictures = MakePictures();
        if (!outDir.empty()) {
            std::error_code error;
            std::filesystem::create_directories(outDir, error);
            if (error) return Fail("cannot create " + outDir.string() + ": " + error.message());
            if (std::string failure = WritePictures(pictures, outDir); !failure.empty())
                return Fail(failure);
            if (std::string failure = WriteAudioAssets(outDir); !failure.empty())
                return Fail(failure);
        }
        if (!contactFile.empty())
            if (std::string failure = WritePng(contactFile, MakeContactSheet(pictures));
                !failure.empty())
                return Fail(failure);
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
    return 0;
}
