#include "Audio.h"

std::string WriteAudioAssets(const std::filesystem::path& dir)
{
    (void)dir;
    return "";
}
