/*
 * Converts between frame counts and milliseconds at a wave's sample rate, widening to 64 bits
 * before multiplying.
 */
#include "platform/backends/audio.h"

#include <algorithm>

namespace win::audio {

DWORD Wave::DurationMilliseconds(size_t frames) const {
    if (sampleRate <= 0) {
        return 0;
    }
    uint64_t rate = static_cast<uint64_t>(sampleRate);
    // Adding rate - 1 rounds up: 1000 frames at 22050 take 46, not 45.
    uint64_t milliseconds = (static_cast<uint64_t>(frames) * 1000 + rate - 1) / rate;
    // A tick count cannot tell apart times further apart than this.
    return static_cast<DWORD>(std::min<uint64_t>(milliseconds, 0x7FFFFFFF));
}

size_t Wave::FramesIn(DWORD milliseconds, size_t frames) const {
    if (sampleRate <= 0) {
        return frames;
    }
    uint64_t played =
        static_cast<uint64_t>(milliseconds) * static_cast<uint64_t>(sampleRate) / 1000;
    // That 46 converts back to 1014 frames, so the cap returns 1000.
    return static_cast<size_t>(std::min<uint64_t>(played, frames));
}

} // namespace win::audio
