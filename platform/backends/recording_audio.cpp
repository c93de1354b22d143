/*
 * Keeps a log entry for each voice started, and works out from the current clock whether it is
 * still playing. No timer marks an ending: Stop, HasEnded and Log first call Update on the entries
 * they report, then Forget, which may drop ended ones. Voice numbers rise by one with each entry,
 * which is how Find locates them.
 */
#include "platform/backends/recording_audio.h"

#include "platform/user/clock.h"

#include <utility>

namespace win::audio {

VoiceId RecordingAudioDevice::Start(std::shared_ptr<const Wave> wave, size_t fromFrame) {
    if (!wave) {
        return 0;
    }
    size_t frames = wave->FrameCount();
    PlayedSound sound;
    sound.voice = ++lastVoice;
    sound.fromFrame = std::min(fromFrame, frames);
    sound.toFrame = frames;
    sound.startTick = CurrentClock().Now();
    sound.endTick = sound.startTick + wave->DurationMilliseconds(frames - sound.fromFrame);
    // Moved last, since the lines above still read the wave.
    sound.wave = std::move(wave);
    log.push_back(std::move(sound));
    return lastVoice;
}

size_t RecordingAudioDevice::Stop(VoiceId voice) {
    PlayedSound* sound = Find(voice);
    if (!sound) {
        return 0;
    }
    // A voice whose time is already up becomes Finished here and keeps its due end tick, instead
    // of being cut off at now.
    Update(*sound);
    if (sound->ending == PlayedSound::Ending::StillPlaying) {
        DWORD now = CurrentClock().Now();
        size_t remaining = sound->toFrame - sound->fromFrame;
        // A voice started at frame 1000 and stopped after 500 ms at 22050 has reached 1000 + 11025
        // = 12025.
        sound->toFrame =
            sound->fromFrame + sound->wave->FramesIn(now - sound->startTick, remaining);
        sound->endTick = now;
        sound->ending = PlayedSound::Ending::Stopped;
    }
    // Read before Forget, which may remove the entry that sound points to.
    size_t reached = sound->toFrame;
    Forget();
    return reached;
}

bool RecordingAudioDevice::HasEnded(VoiceId voice) {
    PlayedSound* sound = Find(voice);
    if (!sound) {
        return true;
    }
    Update(*sound);
    bool ended = sound->ending != PlayedSound::Ending::StillPlaying;
    Forget();
    return ended;
}

const std::deque<PlayedSound>& RecordingAudioDevice::Log() {
    for (PlayedSound& sound : log) {
        Update(sound);
    }
    Forget();
    return log;
}

void RecordingAudioDevice::ClearLog() {
    log.clear();
    // The next voice will sit at place 0, and earlier numbers now fall below the range Find
    // accepts.
    firstLoggedVoice = lastVoice + 1;
}

PlayedSound* RecordingAudioDevice::Find(VoiceId voice) {
    // Voices are numbered in the order of the log, so the number gives the place.
    if (voice < firstLoggedVoice || voice - firstLoggedVoice >= log.size()) {
        return nullptr;
    }
    return &log[voice - firstLoggedVoice];
}

void RecordingAudioDevice::Forget() {
    if (policy != LogPolicy::ForgetEnded) {
        return;
    }
    // Only from the front, so that a voice's number keeps giving its place in the log.
    while (!log.empty() && log.front().ending != PlayedSound::Ending::StillPlaying) {
        log.pop_front();
        ++firstLoggedVoice;
    }
}

void RecordingAudioDevice::Update(PlayedSound& sound) {
    if (sound.ending != PlayedSound::Ending::StillPlaying) {
        return;
    }
    // Unsigned differences keep this right across the wrap of the tick count.
    DWORD elapsed = CurrentClock().Now() - sound.startTick;
    if (elapsed >= sound.endTick - sound.startTick) {
        sound.ending = PlayedSound::Ending::Finished;
    }
}

} // namespace win::audio
