// SPDX-FileCopyrightText: 2026 the Korvald developers
// SPDX-License-Identifier: MIT
// Songs on the desktop: modules rendered by libopenmpt.
#include <libopenmpt/libopenmpt.h>

#include "sound/Song.h"

namespace sound {

// Implements Song on one libopenmpt module. Load creates the module and wraps it in a Decoder that
// the Song owns; the other calls go straight to that module, and DecoderDeleter destroys it before
// the Decoder. Nothing here takes a lock, so a caller must keep the audio thread out, as the sound
// system's DurationSeconds does with MixerLock.
struct Song::Decoder {
    openmpt_module* module;
};

void Song::DecoderDeleter::operator()(Decoder* decoder) const
{
    openmpt_module_destroy(decoder->module);
    delete decoder;
}

std::unique_ptr<Song> Song::Load(std::span<const std::uint8_t> bytes, std::string& error)
{
    int code = OPENMPT_ERROR_OK;
    const char* message = nullptr;
    openmpt_module* module = openmpt_module_create_from_memory2(
        bytes.data(), bytes.size(), openmpt_log_func_silent, nullptr, openmpt_error_func_store,
        nullptr, &code, &message, nullptr);
    if (!module) {
        error = message && *message ? std::string("not a module libopenmpt can play: ") + message
                                    : std::string("not a module libopenmpt can play");
        // The message is libopenmpt's allocation, so it is freed on both paths, here only after
        // `error` has its copy.
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // Dither noise would make the same calls sound different from one run to the next.
    openmpt_module_ctl_set_integer(module, "dither", 0);
    return std::unique_ptr<Song>(new Song(new Decoder{module}));
}

void Song::Restart() { openmpt_module_set_position_seconds(decoder_->module, 0.0); }

void Song::SetLooping(bool looping)
{
    // For libopenmpt, -1 repeats forever and 0 plays once.
    openmpt_module_set_repeat_count(decoder_->module, looping ? -1 : 0);
}

double Song::DurationSeconds() const
{
    return openmpt_module_get_duration_seconds(decoder_->module);
}

std::size_t Song::Render(int sampleRate, std::span<std::int16_t> interleaved)
{
    // Counts are in frames: 1764 values ask for 882. The gain from GainQ16 is not applied here.
    return openmpt_module_read_interleaved_stereo(decoder_->module, sampleRate,
                                                  interleaved.size() / 2, interleaved.data());
}

}  // namespace sound
