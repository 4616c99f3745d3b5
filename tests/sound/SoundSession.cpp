#include "sound/SoundSession.h"

#include <algorithm>
#include <cstdlib>

namespace sound_test {

int Peak(const std::vector<std::int16_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    int peak = 0;
    const std::size_t end = std::min(mix.size(), endFrame == SIZE_MAX ? SIZE_MAX : 2 * endFrame);
    for (std::size_t i = 2 * beginFrame; i < end; ++i) peak = std::max(peak, std::abs(int{mix[i]}));
    return peak;
}

bool Silent(const std::vector<std::int16_t>& mix, std::size_t beginFrame, std::size_t endFrame)
{
    return Peak(mix, beginFrame, endFrame) == 0;
}

}  // namespace sound_test
