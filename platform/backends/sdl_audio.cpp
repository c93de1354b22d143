/*
 * Plays waves by mixing them in SDL's audio callback. The costly work happens on the caller's
 * side: starting a voice converts the whole rest of its wave to the output's channels and rate, so
 * the callback has only to add up finished 16-bit samples and advance each voice's position. The
 * caller's thread and the callback share the list of voices, guarded by SDL's device lock. A voice
 * that has run out stays in the list, silent, until it is stopped or asked about.
 */
#include "platform/backends/sdl_audio.h"

#include <SDL.h>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace win::audio {

struct SdlAudioDevice::Mixer {
    struct Voice {
        VoiceId id = 0;
        std::vector<int16_t> samples; // in the output's format
        size_t frames = 0;            // of samples
        size_t played = 0;            // frames handed to the output
        size_t fromFrame = 0;         // where in the wave the voice began
        size_t waveFrames = 0;        // the wave's length
        int waveRate = 0;
    };

    // Zero means no open output, which is what IsOpen tests.
    SDL_AudioDeviceID device = 0;
    SDL_AudioSpec spec{};
    bool subsystemStarted = false;
    std::string error;
    VoiceId lastVoice = 0;
    // Shared with SDL's audio thread, under SDL_LockAudioDevice.
    std::vector<Voice> voices;
    // Only touched by the audio thread.
    std::vector<int32_t> sum;

    static void SDLCALL Fill(void* user, Uint8* stream, int length) {
        static_cast<Mixer*>(user)->Mix(reinterpret_cast<int16_t*>(stream),
                                       static_cast<size_t>(length) / sizeof(int16_t));
    }

    // Count is in samples, not frames. Runs on the audio thread, where SDL already holds the
    // device lock around the callback, so the voices are read without locking here.
    void Mix(int16_t* out, size_t count) {
        size_t channels = spec.channels;
        size_t frames = count / channels;
        sum.assign(frames * channels, 0);
        for (Voice& voice : voices) {
            // Played never passes frames, so the subtraction cannot wrap; a finished voice gives n
            // = 0 and adds nothing.
            size_t n = std::min(frames, voice.frames - voice.played);
            const int16_t* from = voice.samples.data() + voice.played * channels;
            for (size_t i = 0; i < n * channels; ++i) {
                sum[i] += from[i];
            }
            voice.played += n;
        }
        for (size_t i = 0; i < frames * channels; ++i) {
            // Summing in 32 bits and clamping only at the end makes loud mixes clip instead of
            // wrapping: 30000 + 10000 is put out as 32767.
            out[i] = static_cast<int16_t>(std::clamp<int32_t>(sum[i], -32768, 32767));
        }
        std::fill(out + frames * channels, out + count, int16_t{0});
    }

    // Callers hold the device lock, and the iterator is good only until the list next changes.
    std::vector<Voice>::iterator Find(VoiceId id) {
        return std::find_if(voices.begin(), voices.end(),
                            [id](const Voice& voice) { return voice.id == id; });
    }

    // Appends whatever the stream has ready to out. Having nothing ready counts as success, since
    // the resampler may hold samples back until it gets more or is flushed; false means SDL
    // reported an error.
    static bool Drain(SDL_AudioStream* stream, std::vector<int16_t>* out) {
        int available = SDL_AudioStreamAvailable(stream);
        if (available <= 0) {
            return available == 0;
        }
        size_t have = out->size();
        out->resize(have + static_cast<size_t>(available) / sizeof(int16_t));
        int got = SDL_AudioStreamGet(stream, out->data() + have,
                                     static_cast<int>((out->size() - have) * sizeof(int16_t)));
        out->resize(have + static_cast<size_t>(std::max(got, 0)) / sizeof(int16_t));
        return got >= 0;
    }

    // The samples of the wave from that frame on, in the output's format.
    bool Convert(const Wave& wave, size_t fromFrame, std::vector<int16_t>* out) const {
        // Relies on Start having checked the channels and limited fromFrame to the wave's length;
        // a larger fromFrame would make the count below wrap.
        size_t waveChannels = static_cast<size_t>(wave.channels);
        const int16_t* first = wave.samples.data() + fromFrame * waveChannels;
        size_t count = (wave.FrameCount() - fromFrame) * waveChannels;
        if (wave.channels == spec.channels && wave.sampleRate == spec.freq) {
            out->assign(first, first + count);
            return true;
        }
        if (count * sizeof(int16_t) > static_cast<size_t>(std::numeric_limits<int>::max())) {
            return false;
        }
        SDL_AudioStream* stream =
            SDL_NewAudioStream(AUDIO_S16SYS, static_cast<Uint8>(wave.channels), wave.sampleRate,
                               AUDIO_S16SYS, spec.channels, spec.freq);
        if (!stream) {
            return false;
        }
        // Fed in small pieces and drained as it goes: SDL 2.26's resampler drops part of
        // a large single put.
        constexpr size_t kPieceFrames = 512;
        size_t pieceSamples = kPieceFrames * waveChannels;
        out->clear();
        bool converted = true;
        for (size_t at = 0; converted && at < count; at += pieceSamples) {
            size_t piece = std::min(pieceSamples, count - at);
            converted = SDL_AudioStreamPut(stream, first + at,
                                           static_cast<int>(piece * sizeof(int16_t))) == 0 &&
                        Drain(stream, out);
        }
        // The flush releases the tail the resampler was still holding; without it the end of the
        // sound would be missing.
        converted = converted && SDL_AudioStreamFlush(stream) == 0 && Drain(stream, out);
        SDL_FreeAudioStream(stream);
        out->resize(out->size() - out->size() % spec.channels);
        return converted;
    }
};

SdlAudioDevice::SdlAudioDevice(SdlAudioSettings settings) : mixer(std::make_unique<Mixer>()) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        mixer->error = SDL_GetError();
        return;
    }
    mixer->subsystemStarted = true;
    SDL_AudioSpec desired{};
    desired.freq = settings.sampleRate;
    desired.format = AUDIO_S16SYS;
    desired.channels = static_cast<Uint8>(std::clamp(settings.channels, 1, 8));
    desired.samples = static_cast<Uint16>(std::clamp(settings.bufferFrames, 64, 16384));
    desired.callback = &Mixer::Fill;
    // SDL keeps this raw pointer for the callback, so the mixer must stay at its address until the
    // device is closed.
    desired.userdata = mixer.get();
    // No format changes allowed: SDL converts to whatever the sound card takes, and the
    // mixer always works in the format asked for.
    mixer->device = SDL_OpenAudioDevice(nullptr, 0, &desired, &mixer->spec, 0);
    if (mixer->device == 0) {
        mixer->error = SDL_GetError();
        // Nothing will play: the subsystem goes at once, with the thread it keeps looking
        // for new sound cards with.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        mixer->subsystemStarted = false;
        return;
    }
    // SDL opens devices paused; the callback starts running from here.
    SDL_PauseAudioDevice(mixer->device, 0);
}

SdlAudioDevice::~SdlAudioDevice() {
    // Closing comes first because it ends the callbacks, which use the mixer that is freed after
    // this body.
    if (mixer->device != 0) {
        SDL_CloseAudioDevice(mixer->device);
    }
    if (mixer->subsystemStarted) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

bool SdlAudioDevice::IsOpen() const {
    return mixer->device != 0;
}
const std::string& SdlAudioDevice::ErrorText() const {
    return mixer->error;
}
int SdlAudioDevice::SampleRate() const {
    return mixer->spec.freq;
}
int SdlAudioDevice::Channels() const {
    return mixer->spec.channels;
}

DWORD SdlAudioDevice::BufferMilliseconds() const {
    if (mixer->spec.freq <= 0) {
        return 0;
    }
    // Rounded up, so the buffer is never reported shorter than it is: 1024 frames at 44100 Hz last
    // 23.2 ms and give 24.
    return static_cast<DWORD>((static_cast<uint64_t>(mixer->spec.samples) * 1000 +
                               static_cast<uint64_t>(mixer->spec.freq) - 1) /
                              static_cast<uint64_t>(mixer->spec.freq));
}

VoiceId SdlAudioDevice::Start(std::shared_ptr<const Wave> wave, size_t fromFrame) {
    if (!wave || !IsOpen() || wave->channels < 1 || wave->sampleRate <= 0) {
        return 0;
    }
    Mixer::Voice voice;
    // A start at or past the end yields a voice with no frames, which counts as ended at once.
    voice.fromFrame = std::min(fromFrame, wave->FrameCount());
    voice.waveFrames = wave->FrameCount();
    voice.waveRate = wave->sampleRate;
    if (!mixer->Convert(*wave, voice.fromFrame, &voice.samples)) {
        return 0;
    }
    voice.frames = voice.samples.size() / mixer->spec.channels;
    // Incremented before use, so ids begin at 1 and 0 is left to mean that no voice was started.
    voice.id = ++mixer->lastVoice;
    // Taken only after the conversion, so that a long wave does not hold up the audio thread.
    SDL_LockAudioDevice(mixer->device);
    mixer->voices.push_back(std::move(voice));
    SDL_UnlockAudioDevice(mixer->device);
    return mixer->lastVoice;
}

// Returns the wave frame reached, counted from the wave's beginning, and removes the voice. An
// unknown id gives 0, as does a voice that HasEnded has already removed.
size_t SdlAudioDevice::Stop(VoiceId id) {
    if (!IsOpen()) {
        return 0;
    }
    SDL_LockAudioDevice(mixer->device);
    size_t reached = 0;
    auto voice = mixer->Find(id);
    if (voice != mixer->voices.end()) {
        if (voice->played >= voice->frames) {
            // Given exactly, as scaling the played count back could round to a frame short of the
            // end.
            reached = voice->waveFrames;
        } else {
            // Output frames back to frames of the wave's own rate.
            uint64_t waveFrames = static_cast<uint64_t>(voice->played) *
                                  static_cast<uint64_t>(voice->waveRate) /
                                  static_cast<uint64_t>(mixer->spec.freq);
            // For a 22050 Hz wave begun at frame 1000 on a 44100 Hz output, 4410 played frames are
            // 2205 of the wave's, so 3205 is returned.
            reached =
                std::min(voice->fromFrame + static_cast<size_t>(waveFrames), voice->waveFrames);
        }
        mixer->voices.erase(voice);
    }
    SDL_UnlockAudioDevice(mixer->device);
    return reached;
}

// Answering true also forgets the voice; an id not in the list counts as ended, so asking again
// still gives true.
bool SdlAudioDevice::HasEnded(VoiceId id) {
    if (!IsOpen()) {
        return true;
    }
    SDL_LockAudioDevice(mixer->device);
    bool ended = true;
    auto voice = mixer->Find(id);
    if (voice != mixer->voices.end()) {
        ended = voice->played >= voice->frames;
        if (ended) {
            mixer->voices.erase(voice);
        }
    }
    SDL_UnlockAudioDevice(mixer->device);
    return ended;
}

} // namespace win::audio
