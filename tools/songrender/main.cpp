// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// songrender: renders a module song once through with libopenmpt, as the game's mixer
// would hear it, into a 16-bit stereo WAV file, and prints where its loop starts.
//   songrender SONG OUT.wav [RATE]  ->  stdout: "frames N loop L" (frames at RATE)
// The browser build plays these renders, since it cannot run libopenmpt itself.
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::int16_t> RenderPasses(const std::vector<char>& bytes, int rate, int repeats)
{
    openmpt_module* module =
        openmpt_module_create_from_memory2(bytes.data(), bytes.size(), openmpt_log_func_silent,
                                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (module == nullptr) return {};
    openmpt_module_ctl_set_integer(module, "dither", 0);
    openmpt_module_set_repeat_count(module, repeats);
    std::vector<std::int16_t> frames;
    std::vector<std::int16_t> block(2 * 4096);
    for (;;) {
        const std::size_t got =
            openmpt_module_read_interleaved_stereo(module, rate, block.size() / 2, block.data());
        if (got == 0) break;
        frames.insert(frames.end(), block.begin(), block.begin() + 2 * got);
    }
    openmpt_module_destroy(module);
    return frames;
}

void PutU32(std::ofstream& out, std::uint32_t value)
{
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.write(bytes, 4);
}

void PutU16(std::ofstream& out, std::uint16_t value)
{
    const char bytes[2] = {char(value), char(value >> 8)};
    out.write(bytes, 2);
}

bool WriteWav(const std::string& path, const std::vector<std::int16_t>& frames, int rate)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::uint32_t dataBytes = static_cast<std::uint32_t>(frames.size() * 2);
    out.write("RIFF", 4);
    PutU32(out, 36 + dataBytes);
    out.write("WAVEfmt ", 8);
    PutU32(out, 16);
    PutU16(out, 1);
    PutU16(out, 2);
    PutU32(out, static_cast<std::uint32_t>(rate));
    PutU32(out, static_cast<std::uint32_t>(rate) * 4);
    PutU16(out, 4);
    PutU16(out, 16);
    out.write("data", 4);
    PutU32(out, dataBytes);
    for (std::int16_t sample : frames) PutU16(out, static_cast<std::uint16_t>(sample));
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: songrender SONG OUT.wav [RATE]\n");
        return 2;
    }
    const int rate = argc == 4 ? std::atoi(argv[3]) : 44100;
    if (rate < 8000 || rate > 192000) {
        std::fprintf(stderr, "songrender: rate %s is not between 8000 and 192000\n", argv[3]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    const std::vector<std::int16_t> once = RenderPasses(bytes, rate, 0);
    if (once.empty()) {
        std::fprintf(stderr, "songrender: %s: not a module libopenmpt can play\n", argv[1]);
        return 1;
    }
    // A second pass starts where the song loops back to, so it is shorter by the intro.
    const std::vector<std::int16_t> twice = RenderPasses(bytes, rate, 1);
    const std::size_t frames = once.size() / 2;
    std::size_t loop = 0;
    if (twice.size() / 2 > frames && twice.size() / 2 < 2 * frames) {
        loop = 2 * frames - twice.size() / 2;
    }
    if (!WriteWav(argv[2], once, rate)) {
        std::fprintf(stderr, "songrender: %s: cannot be written\n", argv[2]);
        return 1;
    }
    std::printf("frames %zu loop %zu\n", frames, loop);
    return 0;
}
