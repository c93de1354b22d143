// Decoding of wave files for the waveaudio device: RIFF WAVE files with PCM (8, 16, 24 or
// 32 bits), IEEE float, IMA ADPCM, Microsoft ADPCM, A-law or mu-law data, as SDL2's wave
// loader reads them, converted to 16-bit samples at the file's own rate and channel count.
#pragma once

#include "platform/backends/audio.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace win::mci {

enum class WaveError {
    None,
    Unreadable, // the file could not be read
    TooLarge,   // more bytes than a wave file worth playing holds
    BadFormat,  // not a wave file this layer can decode
};

struct DecodedWave {
    std::shared_ptr<const audio::Wave> wave; // when error is None
    WaveError error = WaveError::None;
};

// Files larger than this are refused before they are read into memory.
constexpr uintmax_t kMaxWaveFileBytes = 256u * 1024 * 1024;
// More channels than any sound card of the original system had are refused.
constexpr int kMaxWaveChannels = 8;

DecodedWave DecodeWave(std::span<const uint8_t> bytes, std::string source);
DecodedWave LoadWaveFile(const std::filesystem::path& hostPath);

} // namespace win::mci
