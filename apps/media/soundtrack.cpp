/*
 * Mixes logged sounds into one mono track and writes 16-bit samples as a wave file. MixSoundtrack
 * works in two passes: the first places the usable sounds on the output's time line and finds its
 * length, the second adds their samples into a wide buffer that is clamped at the end. WriteWave
 * takes such samples with their rate and puts a PCM header before them.
 */
#include "apps/media/soundtrack.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace qvn::media {

std::vector<int16_t> MixSoundtrack(const std::deque<win::audio::PlayedSound>& log,
                                   uint32_t startTick, uint32_t lengthMilliseconds) {
    uint64_t total = static_cast<uint64_t>(lengthMilliseconds) * kSoundtrackRate / 1000;
    struct Voice {
        // Points into log, which must stay unchanged while the voices are mixed.
        const win::audio::PlayedSound* sound;
        uint64_t begin; // output sample
        uint64_t count; // output samples
    };
    std::vector<Voice> voices;
    for (const win::audio::PlayedSound& sound : log) {
        if (!sound.wave || sound.wave->sampleRate <= 0 || sound.wave->channels <= 0 ||
            sound.toFrame <= sound.fromFrame) {
            continue;
        }
        uint32_t offset = sound.startTick - startTick; // unsigned difference: wraps right
        // A start 10 ticks before startTick gives 0xFFFFFFF6, so the upper half of the range
        // stands for earlier times.
        if (offset > 0x7FFFFFFFu) {
            continue; // started before the recording began
        }
        uint64_t frames = std::min(sound.toFrame, sound.wave->FrameCount()) - sound.fromFrame;
        uint64_t begin = static_cast<uint64_t>(offset) * kSoundtrackRate / 1000;
        // The voice keeps its duration at the new rate: 11025 frames at 11025 Hz become 22050
        // samples.
        uint64_t count = frames * kSoundtrackRate / static_cast<uint64_t>(sound.wave->sampleRate);
        voices.push_back({&sound, begin, count});
        total = std::max(total, begin + count);
    }
    // Keep an export of a runaway log bounded: at most an hour of sound.
    total = std::min<uint64_t>(total, 3600ull * kSoundtrackRate);
    // 32-bit sums leave room for overlapping voices: 30000 + 10000 stays 40000 here and becomes
    // 32767 only in the final clamp.
    std::vector<int32_t> mix(total, 0);
    for (const Voice& voice : voices) {
        const win::audio::Wave& wave = *voice.sound->wave;
        for (uint64_t i = 0; i < voice.count && voice.begin + i < total; ++i) {
            // Takes the source frame at or just before the output time, without interpolation: at
            // 11025 Hz samples 0, 1, 2, 3 read frames 0, 0, 1, 1.
            uint64_t frame = voice.sound->fromFrame +
                             i * static_cast<uint64_t>(wave.sampleRate) / kSoundtrackRate;
            if (frame >= wave.FrameCount()) {
                break;
            }
            int32_t sum = 0;
            for (int c = 0; c < wave.channels; ++c) {
                sum += wave.samples[frame * wave.channels + c];
            }
            // Channels are averaged, so 1000 and -200 add 400.
            mix[voice.begin + i] += sum / wave.channels;
        }
    }
    std::vector<int16_t> out(total);
    for (uint64_t i = 0; i < total; ++i) {
        out[i] = static_cast<int16_t>(std::clamp(mix[i], -32768, 32767));
    }
    return out;
}

bool WriteWave(const std::string& path, const std::vector<int16_t>& samples, int rate,
               std::string* error) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) {
        *error = "cannot be created";
        return false;
    }
    // Bytes are put out lowest first by shifting, so the file is little-endian on any machine.
    auto put32 = [&](uint32_t v) {
        char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                     static_cast<char>(v >> 24)};
        out.write(b, 4);
    };
    auto put16 = [&](uint16_t v) {
        char b[2] = {static_cast<char>(v), static_cast<char>(v >> 8)};
        out.write(b, 2);
    };
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: the 44-byte header counts as 36.
    put32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1); // PCM
    put16(1); // mono
    put32(static_cast<uint32_t>(rate));
    put32(static_cast<uint32_t>(rate) * 2);
    put16(2);
    put16(16);
    out.write("data", 4);
    put32(dataBytes);
    for (int16_t s : samples) {
        put16(static_cast<uint16_t>(s));
    }
    // Closing flushes the last buffered bytes, so it comes before the check; stream errors
    // persist, so this one check covers the earlier writes too.
    out.close();
    if (!out) {
        *error = "cannot be written";
        return false;
    }
    return true;
}

} // namespace qvn::media
