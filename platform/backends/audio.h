// How sound reaches the speakers: the one boundary between the multimedia layer
// (platform/mmsystem) and whatever plays the samples.
//
// The model. The multimedia layer decodes a wave file into a Wave (16-bit signed samples,
// interleaved by channel, at the file's own rate and channel count) and asks the installed
// AudioDevice to start a voice: the frames of the wave from a given frame to its end,
// beginning at once. A voice plays by itself, while the program goes on; several voices
// may play at the same time and are mixed. The layer then asks, whenever the thread's
// message queue looks for work, whether the voice has ended, and may stop it early.
//
// Time. A voice of n frames at rate r lasts DurationMilliseconds(n) = ceil(n * 1000 / r)
// milliseconds of the clock the voice plays on, and has ended once that much time has
// passed since its start. A device that plays to speakers follows the real clock and the
// pace of the sound card; the recording device plays on the current clock of
// platform/user/clock.h, so that on a virtual clock a sound ends exactly when the clock
// passes its end, as fast as the program moves the clock.
//
// Devices:
// - RecordingAudioDevice (platform/backends/recording_audio.h), for tests and the exporter:
//   makes no sound, and keeps a log of every voice: the wave (its samples and the file it
//   came from), the frames played, and the clock ticks at which it started and ended. The
//   exporter mixes that log into a soundtrack.
// - SdlAudioDevice (platform/backends/sdl_audio.h, library qvn_backend_sdl_audio): plays
//   through SDL2's audio output. The core platform library never depends on it; players
//   that want sound link it and install it.
#pragma once

#include "platform/windef.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace win::audio {

struct Wave {
    std::string source; // the host path of the file it was decoded from
    int sampleRate = 0; // frames per second
    int channels = 0;   // samples per frame
    std::vector<int16_t> samples;

    size_t FrameCount() const {
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Rounded up, so that a voice is never taken as ended before its last frame is due.
    DWORD DurationMilliseconds(size_t frames) const;
    // The frames that play in that many milliseconds, rounded down; at most frames.
    size_t FramesIn(DWORD milliseconds, size_t frames) const;
};

// 0 is no voice; a device never gives out the same number twice.
using VoiceId = uint32_t;

class AudioDevice {
public:
    virtual ~AudioDevice() = default;
    // Starts playing the frames of the wave from fromFrame to its end. Returns 0 when the
    // voice cannot be played (no sound output, a format the output cannot take).
    virtual VoiceId Start(std::shared_ptr<const Wave> wave, size_t fromFrame) = 0;
    // Ends the voice now and returns the frame it had reached, where a later voice of the
    // same wave may carry on. For a voice that has ended, returns the end; for an unknown
    // voice, 0.
    virtual size_t Stop(VoiceId voice) = 0;
    // True once the voice has played its last frame; true too for stopped and unknown
    // voices. Once it has answered true, a device may forget the voice, which from then on
    // counts as unknown.
    virtual bool HasEnded(VoiceId voice) = 0;
};

} // namespace win::audio
