/*
 * Times each voice by the tick count while an output plays it. Start records the tick and
 * duration, Stop and HasEnded compare against them, and a finished voice stays listed until one of
 * those two is called for it.
 */
#include "platform/backends/webaudio.h"

#include "platform/user/clock.h"

#include <algorithm>

namespace win::audio {

WebAudioDevice::~WebAudioDevice() {
    for (const auto& [id, voice] : voices) {
        output.Silence(id);
    }
}

VoiceId WebAudioDevice::Start(std::shared_ptr<const Wave> wave, size_t fromFrame) {
    if (!wave || wave->channels < 1 || wave->sampleRate <= 0) {
        return 0;
    }
    const size_t frames = wave->FrameCount();
    fromFrame = std::min(fromFrame, frames);
    // Numbers start at 1, leaving 0 to mean failure; a refused voice still uses one up.
    const VoiceId id = ++lastVoice;
    if (!output.Play(id, *wave, fromFrame)) {
        return 0;
    }
    Voice voice;
    voice.fromFrame = fromFrame;
    voice.startTick = GetTickCount();
    voice.duration = wave->DurationMilliseconds(frames - fromFrame);
    voice.wave = std::move(wave);
    voices.emplace(id, std::move(voice));
    return id;
}

size_t WebAudioDevice::Stop(VoiceId id) {
    auto it = voices.find(id);
    if (it == voices.end()) {
        return 0;
    }
    const Voice& voice = it->second;
    const size_t frames = voice.wave->FrameCount();
    // Unsigned subtraction survives the tick count's wrap: from 0xFFFFFFF0 to 0x10 is 32 ms.
    const DWORD elapsed = GetTickCount() - voice.startTick;
    size_t reached = frames;
    if (elapsed < voice.duration) {
        reached = voice.fromFrame + voice.wave->FramesIn(elapsed, frames - voice.fromFrame);
        // Past its duration a voice needs no silencing.
        output.Silence(id);
    }
    voices.erase(it);
    return reached;
}

bool WebAudioDevice::HasEnded(VoiceId id) {
    auto it = voices.find(id);
    if (it == voices.end()) {
        return true;
    }
    if (GetTickCount() - it->second.startTick < it->second.duration) {
        return false;
    }
    voices.erase(it);
    return true;
}

} // namespace win::audio
