/*
 * Plays module songs through libopenmpt. Load parses the bytes and returns a Song that owns the
 * module handle; position and looping live in that handle, so Restart and SetLooping shape what
 * later Render calls deliver. The volume is only kept as a gain: Render does not apply it, and the
 * mixer multiplies it in.
 */
#include "sound/Song.h"

#include <libopenmpt/libopenmpt.h>

#include <algorithm>

namespace sound {
namespace {

constexpr int kMaxVolume = 256;
constexpr int kUnityGainQ16 = 1 << 16;

// libopenmpt renders modules well below full scale; 1.6 lifts them so that volume 127
// (gain 0.79) sits under full-scale effects without vanishing. Capped at unity.
int VolumeToGainQ16(int volume)
{
    const long long gain = static_cast<long long>(std::clamp(volume, 0, kMaxVolume)) *
                           kUnityGainQ16 * 16 / (10 * kMaxVolume);
    // Volume 127 gives 52019. 160 gives exactly 65536, so everything from 160 to 256 plays at
    // unity.
    return static_cast<int>(std::min<long long>(gain, kUnityGainQ16));
}

}  // namespace

void Song::ModuleDeleter::operator()(openmpt_module* module) const
{
    openmpt_module_destroy(module);
}

Song::Song(openmpt_module* module) : module_(module) { SetVolume(kMaxVolume); }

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
        // Freed only after error has copied the text.
        openmpt_free_string(message);
        return nullptr;
    }
    openmpt_free_string(message);
    // Dither noise would make the same calls sound different from one run to the next.
    openmpt_module_ctl_set_integer(module, "dither", 0);
    return std::unique_ptr<Song>(new Song(module));
}

void Song::Restart() { openmpt_module_set_position_seconds(module_.get(), 0.0); }

void Song::SetLooping(bool looping)
{
    // -1 repeats without end; 0 plays once, after which Render comes up short.
    openmpt_module_set_repeat_count(module_.get(), looping ? -1 : 0);
}

void Song::SetVolume(int volume) { gainQ16_ = VolumeToGainQ16(volume); }

double Song::DurationSeconds() const { return openmpt_module_get_duration_seconds(module_.get()); }

// Returns the frames written, fewer than asked once the song ends, which is how the mixer knows to
// drop it.
std::size_t Song::Render(int sampleRate, std::span<std::int16_t> interleaved)
{
    return openmpt_module_read_interleaved_stereo(module_.get(), sampleRate, interleaved.size() / 2,
                                                  interleaved.data());
}

}  // namespace sound
