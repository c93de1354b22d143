// The audio device for tests and the exporter: silent, on the current clock, with a log
// of what played from when to when (see audio.h).
#pragma once

#include "platform/backends/audio.h"

#include <deque>

namespace win::audio {

struct PlayedSound {
    enum class Ending { StillPlaying, Finished, Stopped };

    VoiceId voice = 0;
    std::shared_ptr<const Wave> wave;
    size_t fromFrame = 0;
    // The frame the voice reached: the wave's end once finished, where it was when stopped,
    // and the end it is heading for while still playing.
    size_t toFrame = 0;
    DWORD startTick = 0;
    // When it finished or was stopped; the tick of its due end while still playing.
    DWORD endTick = 0;
    Ending ending = Ending::StillPlaying;
};

enum class LogPolicy {
    KeepAll,     // the log keeps every voice until ClearLog
    ForgetEnded, // the log forgets voices once they and all voices started before them ended
};

class RecordingAudioDevice final : public AudioDevice {
public:
    explicit RecordingAudioDevice(LogPolicy policy = LogPolicy::KeepAll) : policy(policy) {}

    VoiceId Start(std::shared_ptr<const Wave> wave, size_t fromFrame) override;
    size_t Stop(VoiceId voice) override;
    bool HasEnded(VoiceId voice) override;

    // Every voice started so far, in the order of their starts, brought up to date with
    // the current clock: a voice whose time is up reads as finished at its due tick, even
    // if nobody asked for it since.
    const std::deque<PlayedSound>& Log();
    // Forgets the log; voices that were in it read as unknown from then on.
    void ClearLog();

private:
    PlayedSound* Find(VoiceId voice);
    void Update(PlayedSound& sound);
    void Forget();

    LogPolicy policy;
    std::deque<PlayedSound> log;
    VoiceId lastVoice = 0;
    VoiceId firstLoggedVoice = 1;
};

} // namespace win::audio
