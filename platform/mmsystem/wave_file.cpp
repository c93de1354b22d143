/*
 * Turns the bytes of a wave file into 16-bit samples with their rate and channel count.
 * LoadWaveFile checks the size on disk, reads the whole file into memory and hands it to
 * DecodeWave, which has one of two bodies chosen at build time: one passes the bytes on to
 * DecodeRiffWave, the other loads them through SDL and narrows or widens the result here. Failures
 * come back as a WaveError beside a null wave.
 */
#include "platform/mmsystem/wave_file.h"

#include "platform/mmsystem/wave_decoder.h"

#if !QVN_WAVE_DECODER_OWN
#include <SDL.h>
#endif
#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <system_error>
#include <vector>

namespace win::mci {

#if QVN_WAVE_DECODER_OWN
DecodedWave DecodeWave(std::span<const uint8_t> bytes, std::string source) {
    return DecodeRiffWave(bytes, std::move(source));
}
#else
namespace {

// Holds what SDL_LoadWAV_RW allocated until it has been copied out.
struct SdlWaveBuffer {
    Uint8* data = nullptr;
    Uint32 length = 0;
    ~SdlWaveBuffer() {
        if (data) {
            SDL_FreeWAV(data);
        }
    }
};

} // namespace

DecodedWave DecodeWave(std::span<const uint8_t> bytes, std::string source) {
    // The limit also keeps the size within the int that SDL_RWFromConstMem takes.
    if (bytes.size() > kMaxWaveFileBytes) {
        return {nullptr, WaveError::TooLarge};
    }
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) {
        return {nullptr, WaveError::BadFormat};
    }
    SDL_AudioSpec spec{};
    SdlWaveBuffer loaded;
    // The 1 hands the stream to the loader, which closes it whatever happens.
    if (!SDL_LoadWAV_RW(stream, 1, &spec, &loaded.data, &loaded.length)) {
        return {nullptr, WaveError::BadFormat};
    }
    // At least one channel is needed below, where the frame size is a divisor.
    if (spec.channels < 1 || spec.channels > kMaxWaveChannels || spec.freq <= 0) {
        return {nullptr, WaveError::BadFormat};
    }

    // Whole frames of the source format only: a cut last frame is not played.
    size_t sampleBytes = static_cast<size_t>(SDL_AUDIO_BITSIZE(spec.format) / 8);
    size_t frameBytes = sampleBytes * spec.channels;
    // For 16-bit stereo a frame is 4 bytes, so 10 loaded bytes give 2 frames and 4 samples.
    size_t frames = loaded.length / frameBytes;
    size_t count = frames * static_cast<size_t>(spec.channels);
    std::vector<int16_t> samples(count);
    if (count == 0) {
        // Not one whole frame: a wave that plays nothing, and ends at once.
    } else if (spec.format == AUDIO_S16SYS) {
        std::memcpy(samples.data(), loaded.data, count * sizeof(int16_t));
    } else if (spec.format == AUDIO_U8) {
        // The exact widening a 16-bit output applies to 8-bit data: the top byte.
        for (size_t i = 0; i < count; ++i) {
            // 0 becomes -32768, 128 becomes 0 and 255 becomes 32512.
            samples[i] = static_cast<int16_t>((loaded.data[i] - 128) * 256);
        }
    } else if (spec.format == AUDIO_S32SYS) {
        // 24- and 32-bit data, keeping the top 16 bits.
        for (size_t i = 0; i < count; ++i) {
            int32_t sample;
            // Copied out because the byte buffer is not an array of int32_t.
            std::memcpy(&sample, loaded.data + i * sizeof(sample), sizeof(sample));
            samples[i] = static_cast<int16_t>(sample >> 16);
        }
    } else {
        SDL_AudioCVT conversion;
        // Rate and channels are the same on both sides, so only the sample format changes.
        if (SDL_BuildAudioCVT(&conversion, spec.format, spec.channels, spec.freq, AUDIO_S16SYS,
                              spec.channels, spec.freq) < 0) {
            return {nullptr, WaveError::BadFormat};
        }
        size_t sourceBytes = frames * frameBytes;
        // SDL converts in place, so the buffer needs len_mult times the source size. Dividing the
        // limit tests this without overflowing the product.
        if (sourceBytes > static_cast<size_t>(std::numeric_limits<int>::max() /
                                              std::max(conversion.len_mult, 1))) {
            return {nullptr, WaveError::TooLarge};
        }
        std::vector<Uint8> converted(sourceBytes *
                                     static_cast<size_t>(std::max(conversion.len_mult, 1)));
        std::memcpy(converted.data(), loaded.data, sourceBytes);
        conversion.buf = converted.data();
        conversion.len = static_cast<int>(sourceBytes);
        if (conversion.needed && SDL_ConvertAudio(&conversion) != 0) {
            return {nullptr, WaveError::BadFormat};
        }
        // len_cvt is set only by a conversion that ran; otherwise the source bytes are already the
        // result.
        size_t convertedBytes =
            conversion.needed ? static_cast<size_t>(conversion.len_cvt) : sourceBytes;
        // Never more samples than were converted, cut to whole frames: 5 stereo samples become 4.
        count = std::min(count, convertedBytes / sizeof(int16_t));
        count -= count % static_cast<size_t>(spec.channels);
        samples.resize(count);
        if (count > 0) {
            std::memcpy(samples.data(), converted.data(), count * sizeof(int16_t));
        }
    }

    auto wave = std::make_shared<audio::Wave>();
    wave->source = std::move(source);
    wave->sampleRate = spec.freq;
    wave->channels = spec.channels;
    wave->samples = std::move(samples);
    return {std::move(wave), WaveError::None};
}
#endif

DecodedWave LoadWaveFile(const std::filesystem::path& hostPath) {
    std::error_code error;
    // The error_code overload reports a missing file as a result and does not throw.
    uintmax_t size = std::filesystem::file_size(hostPath, error);
    if (error) {
        return {nullptr, WaveError::Unreadable};
    }
    if (size > kMaxWaveFileBytes) {
        return {nullptr, WaveError::TooLarge};
    }
    std::ifstream file(hostPath, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A file that shrank since its size was taken ends the read early and counts as unreadable.
    if (!file ||
        !file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return {nullptr, WaveError::Unreadable};
    }
    return DecodeWave(bytes, hostPath.string());
}

} // namespace win::mci
