// The audio device of the web player (see audio.h for the model). The browser plays the
// sound: for each voice the device asks its output, which the page side provides, to
// start the wave's frames through WebAudio, and to stop them early. The device itself
// keeps time: a voice lasts the wave's duration from its start on the current clock (the
// real one in a page), whether or not the browser could make it heard. Browsers let a
// page make sound only after the user has touched it; until then the output plays
// nothing, and voices still begin, end and notify on time.
#pragma once

#include "platform/backends/audio.h"

#include <map>

namespace win::audio {

class WebAudioOutput {
public:
    virtual ~WebAudioOutput() = default;
    // Plays the frames of the wave from fromFrame on, beginning now. False when the
    // browser cannot take the wave (its rate or channel count), which refuses the voice.
    virtual bool Play(VoiceId voice, const Wave& wave, size_t fromFrame) = 0;
    virtual void Silence(VoiceId voice) = 0;
};

class WebAudioDevice final : public AudioDevice {
public:
    // The output must outlive the device.
    explicit WebAudioDevice(WebAudioOutput& output) : output(output) {}
    ~WebAudioDevice() override;
    WebAudioDevice(const WebAudioDevice&) = delete;
    WebAudioDevice& operator=(const WebAudioDevice&) = delete;

    VoiceId Start(std::shared_ptr<const Wave> wave, size_t fromFrame) override;
    size_t Stop(VoiceId voice) override;
    bool HasEnded(VoiceId voice) override;

    size_t PlayingVoices() const { return voices.size(); }

private:
    struct Voice {
        std::shared_ptr<const Wave> wave;
        size_t fromFrame = 0;
        DWORD startTick = 0;
        DWORD duration = 0;
    };

    WebAudioOutput& output;
    std::map<VoiceId, Voice> voices;
    VoiceId lastVoice = 0;
};

} // namespace win::audio
