// Builds small wave files in memory for tests: PCM of 8 or 16 bits, and IMA ADPCM.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvn::test {

inline void PutLittle(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

inline std::string RiffWave(const std::string& format, const std::string& data) {
    std::string body = "WAVE";
    body += "fmt ";
    PutLittle(body, static_cast<uint32_t>(format.size()), 4);
    body += format;
    body += "data";
    PutLittle(body, static_cast<uint32_t>(data.size()), 4);
    body += data;
    if (data.size() % 2) {
        body.push_back('\0');
    }
    std::string file = "RIFF";
    PutLittle(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

inline std::string PcmFormat(int channels, int rate, int bits) {
    std::string format;
    int blockAlign = channels * bits / 8;
    PutLittle(format, 1, 2);
    PutLittle(format, static_cast<uint32_t>(channels), 2);
    PutLittle(format, static_cast<uint32_t>(rate), 4);
    PutLittle(format, static_cast<uint32_t>(rate * blockAlign), 4);
    PutLittle(format, static_cast<uint32_t>(blockAlign), 2);
    PutLittle(format, static_cast<uint32_t>(bits), 2);
    return format;
}

// Interleaved 16-bit samples.
inline std::string Pcm16Wave(const std::vector<int16_t>& samples, int channels, int rate) {
    std::string data;
    for (int16_t sample : samples) {
        PutLittle(data, static_cast<uint16_t>(sample), 2);
    }
    return RiffWave(PcmFormat(channels, rate, 16), data);
}

inline std::string Pcm8Wave(const std::vector<uint8_t>& samples, int channels, int rate) {
    return RiffWave(PcmFormat(channels, rate, 8), std::string(samples.begin(), samples.end()));
}

// A mono wave of frames samples counting up from 1, so that any frame can be recognised.
inline std::string RampWave(int frames, int rate) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(1 + i % 30000);
    }
    return Pcm16Wave(samples, 1, rate);
}

// Mono IMA ADPCM, one 256-byte block: the block header gives the first sample and step
// index 0, and every nibble is 0, which leaves the prediction where it is: 505 samples
// of the first sample's value.
inline std::string ImaAdpcmWave(int16_t firstSample, int rate) {
    std::string format;
    PutLittle(format, 0x11, 2);
    PutLittle(format, 1, 2);
    PutLittle(format, static_cast<uint32_t>(rate), 4);
    PutLittle(format, static_cast<uint32_t>(rate * 256 / 505), 4);
    PutLittle(format, 256, 2);
    PutLittle(format, 4, 2);
    PutLittle(format, 2, 2);
    PutLittle(format, 505, 2);
    std::string data;
    PutLittle(data, static_cast<uint16_t>(firstSample), 2);
    data.push_back('\0');
    data.push_back('\0');
    data.append(252, '\0');
    return RiffWave(format, data);
}

} // namespace qvn::test
