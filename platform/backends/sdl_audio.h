// An audio device that plays through SDL2's audio output (see audio.h for the model). It
// opens one output stream in a fixed format, converts each wave to that format when its
// voice starts, and mixes the voices in SDL's audio thread. A voice has ended once its
// last frame has been handed to the output; the sound card plays it a buffer later.
#pragma once

#include "platform/backends/audio.h"

#include <cstdint>
#include <memory>
#include <string>

namespace win::audio {

struct SdlAudioSettings {
    int sampleRate = 44100;
    int channels = 2;
    // Frames per buffer handed to the output: the latency, and the granularity at which
    // voices are seen to end.
    int bufferFrames = 1024;
};

class SdlAudioDevice final : public AudioDevice {
public:
    // Starts SDL's audio subsystem and opens the default output; IsOpen tells whether
    // that worked, and ErrorText why not. A device that is not open refuses every voice.
    explicit SdlAudioDevice(SdlAudioSettings settings = {});
    ~SdlAudioDevice() override;
    SdlAudioDevice(const SdlAudioDevice&) = delete;
    SdlAudioDevice& operator=(const SdlAudioDevice&) = delete;

    bool IsOpen() const;
    const std::string& ErrorText() const;
    // The format the output really plays.
    int SampleRate() const;
    int Channels() const;
    // How long one buffer of the output lasts.
    DWORD BufferMilliseconds() const;

    VoiceId Start(std::shared_ptr<const Wave> wave, size_t fromFrame) override;
    size_t Stop(VoiceId voice) override;
    bool HasEnded(VoiceId voice) override;

    struct Mixer;

private:
    std::unique_ptr<Mixer> mixer;
};

} // namespace win::audio
