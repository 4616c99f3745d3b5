// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Each sound effect on its own stays under the level where the voices' compressor starts
// turning pile-ups down: one shot or one explosion always plays exactly as it was made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "art/ArtFixtures.h"
#include "sound/EffectsCompressor.h"
#include "io/FileReader.h"
#include "sound/WavReader.h"

namespace {

TEST(EffectsLevel, OneSoundAlonePassesTheVoicesCompressorUntouched)
{
    for (const char* name : {"korvald_missile.wav", "korvald_boom.wav"}) {
        SCOPED_TRACE(name);
        io::ReadFailure failure;
        const auto bytes =
            io::ReadWholeFile(art_test::GeneratedArt(name).string(), std::size_t{1} << 26, failure);
        std::string error = failure.message;
        const auto pcm = bytes ? sound::ReadWav(*bytes, error) : std::nullopt;
        ASSERT_TRUE(pcm) << error;
        ASSERT_EQ(pcm->channels, 1);
        std::vector<std::int32_t> sums;
        for (const std::int16_t value : pcm->samples) sums.insert(sums.end(), {value, value});
        auto out = sums;
        sound::EffectsCompressor compressor(pcm->sampleRate);
        compressor.Process(out);
        EXPECT_EQ(out, sums);

        // Two of them starting together are turned down.
        std::vector<std::int32_t> twice = sums;
        for (auto& value : twice) value *= 2;
        out = twice;
        compressor.Reset();
        compressor.Process(out);
        EXPECT_NE(out, twice) << "a pile-up of two passes untouched";
    }
}

}  // namespace
