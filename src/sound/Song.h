#pragma once
// One module song rendered by libopenmpt, with the volume and looping the game sets.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct openmpt_module;

namespace sound {

class Song {
public:
    // nullptr with a one-line reason in `error` when libopenmpt cannot load `bytes`.
    static std::unique_ptr<Song> Load(std::span<const std::uint8_t> bytes, std::string& error);

    // Back to the very beginning.
    void Restart();
    // On: repeat forever. Off: end after one pass.
    void SetLooping(bool looping);
    // 0..256, where 127 is about half.
    void SetVolume(int volume);
    // The volume as a gain in 1/65536 units: music sits under the effects.
    int GainQ16() const { return gainQ16_; }
    double DurationSeconds() const;

    // Renders up to interleaved.size() / 2 stereo frames at `sampleRate`. Returns how many
    // were written; fewer than asked once a song that does not loop has ended.
    std::size_t Render(int sampleRate, std::span<std::int16_t> interleaved);

private:
    struct ModuleDeleter {
        void operator()(openmpt_module* module) const;
    };
    explicit Song(openmpt_module* module);

    std::unique_ptr<openmpt_module, ModuleDeleter> module_;
    int gainQ16_ = 0;
};

}  // namespace sound
