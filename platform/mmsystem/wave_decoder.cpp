/*
 * Decodes a RIFF WAVE file held in memory into interleaved 16-bit samples. The entry point at the
 * end walks the chunks until it has the sample data, checks the format fields, and then hands both
 * to one of two decoders: one for IMA ADPCM blocks, one for formats that store each sample by
 * itself. The decoders divide by sizes taken from the header and rely on those checks having been
 * made first. The result owns its samples and does not refer to the input bytes; a failure gives a
 * null wave and an error.
 */
#include "platform/mmsystem/wave_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

namespace win::mci {
namespace {

// Format tags as the fmt chunk stores them. The extensible tag is only a wrapper: ReadFormat
// replaces it with the tag inside, so the decoders do not meet it.
constexpr uint16_t kFormatPcm = 0x0001;
constexpr uint16_t kFormatImaAdpcm = 0x0011;
constexpr uint16_t kFormatFloat = 0x0003;
constexpr uint16_t kFormatALaw = 0x0006;
constexpr uint16_t kFormatMuLaw = 0x0007;
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Chunks looked at before the search gives up on a file of nothing but small chunks.
constexpr int kMaxChunks = 10000;

// Built from single bytes, so the result depends neither on the host's byte order nor on the
// pointer's alignment.
uint16_t Little16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t Little32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct Format {
    uint16_t tag = 0;
    int channels = 0;
    uint32_t rate = 0;
    int blockAlign = 0;
    int bits = 0;
    int samplesPerBlock = 0; // IMA ADPCM only
};

// The fmt chunk's fields; nothing when it is too short for them.
std::optional<Format> ReadFormat(std::span<const uint8_t> chunk) {
    if (chunk.size() < 16) {
        return std::nullopt;
    }
    Format format;
    format.tag = Little16(&chunk[0]);
    format.channels = Little16(&chunk[2]);
    format.rate = Little32(&chunk[4]);
    format.blockAlign = Little16(&chunk[12]);
    format.bits = Little16(&chunk[14]);
    // Bytes 16 and 17 state how many extension bytes follow. The basic 16-byte chunk lacks them,
    // and a stated size beyond the chunk's end is cut to what is there.
    size_t extension = chunk.size() >= 18 ? Little16(&chunk[16]) : 0;
    std::span<const uint8_t> extra = chunk.size() > 18
                                         ? chunk.subspan(18, std::min(extension, chunk.size() - 18))
                                         : std::span<const uint8_t>{};
    if (format.tag == kFormatExtensible) {
        // Valid bits, channel mask, then the sub-format GUID whose first two bytes are
        // the format tag that the data really has.
        if (extra.size() < 22) {
            return std::nullopt;
        }
        // Two bytes of valid bits and four of channel mask put the GUID at offset 6. Samples per
        // block stays 0 on this path, which the IMA decoder reads as a full block.
        format.tag = Little16(&extra[6]);
    } else if (format.tag == kFormatImaAdpcm && extra.size() >= 2) {
        format.samplesPerBlock = Little16(&extra[0]);
    }
    return format;
}

// A-law stores its codes with every other bit inverted, which the XOR undoes; a set top bit then
// means positive. Code 0xD5 becomes 0x80, exponent and mantissa 0, and gives 8; code 0xAA becomes
// 0xFF and gives (240 + 264) << 6 = 32256.
int16_t FromALaw(uint8_t code) {
    code ^= 0x55;
    int exponent = (code >> 4) & 7;
    int mantissa = code & 0x0F;
    int magnitude =
        exponent == 0 ? (mantissa << 4) + 8 : ((mantissa << 4) + 0x108) << (exponent - 1);
    return static_cast<int16_t>((code & 0x80) ? magnitude : -magnitude);
}

// Mu-law codes are stored inverted, and here a set top bit means negative. The bias 0x84 is added
// before the shift and taken off after it, so code 0xFF gives exactly 0 and code 0x00 gives -(252
// * 128 - 132) = -32124.
int16_t FromMuLaw(uint8_t code) {
    code = static_cast<uint8_t>(~code);
    int exponent = (code >> 4) & 7;
    int mantissa = code & 0x0F;
    int magnitude = (((mantissa << 3) + 0x84) << exponent) - 0x84;
    return static_cast<int16_t>((code & 0x80) ? -magnitude : magnitude);
}

// Clamped to -1..1 and scaled by 32767, so that both ends are 32767 away from 0.
int16_t FromFloat(float value) {
    // NaN passes through clamp unchanged, and converting it to an integer is undefined.
    if (std::isnan(value)) {
        return 0;
    }
    return static_cast<int16_t>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
}

constexpr std::array<int16_t, 89> kImaSteps = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,   21,    23,
    25,    28,    31,    34,    37,    41,    45,    50,    55,    60,    66,   73,    80,
    88,    97,    107,   118,   130,   143,   157,   173,   190,   209,   230,  253,   279,
    307,   337,   371,   408,   449,   494,   544,   598,   658,   724,   796,  876,   963,
    1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,  2272,  2499,  2749, 3024,  3327,
    3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,  9493, 10442, 11487,
    12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr std::array<int, 16> kImaIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8,
                                                -1, -1, -1, -1, 2, 4, 6, 8};

// The running state of one channel. Each nibble depends on all those before it in the block, so
// Next must be called once per nibble, in order, with a value from 0 to 15.
struct ImaChannel {
    int sample = 0;
    int index = 0;

    int16_t Next(int nibble) {
        int step = kImaSteps[static_cast<size_t>(index)];
        // The low three bits add the step, its half and its quarter to a base of an eighth. From
        // sample 0 and index 0 the step is 7, so nibble 7 adds 0 + 7 + 3 + 1 = 11, and the index
        // moves to 8, where the step is 16.
        int difference = step >> 3;
        if (nibble & 4) {
            difference += step;
        }
        if (nibble & 2) {
            difference += step >> 1;
        }
        if (nibble & 1) {
            difference += step >> 2;
        }
        sample =
            std::clamp((nibble & 8) ? sample - difference : sample + difference, -32768, 32767);
        // The new index takes effect with the next nibble. The clamp keeps it within the 89
        // entries of the step table.
        index = std::clamp(index + kImaIndexSteps[static_cast<size_t>(nibble)], 0, 88);
        return static_cast<int16_t>(sample);
    }
};

// Whole blocks only. A block starts with a header per channel (the first sample and the
// step index), then groups of four bytes per channel in turn, eight samples a group, the
// low nibble first.
bool DecodeImaAdpcm(const Format& format, std::span<const uint8_t> data,
                    std::vector<int16_t>* samples) {
    const size_t channels = static_cast<size_t>(format.channels);
    const size_t blockBytes = static_cast<size_t>(format.blockAlign);
    // After the headers, a block must consist of whole rounds of four bytes per channel; otherwise
    // the group pointer below would run past the block's end.
    if (format.bits != 4 || blockBytes < 4 * channels ||
        (blockBytes - 4 * channels) % (4 * channels)) {
        return false;
    }
    // A block holds room for this many frames; a header may state fewer, and then only
    // those are played of each block.
    const size_t roomPerBlock = (blockBytes - 4 * channels) / channels * 2 + 1;
    // For a mono block of 256 bytes the room is 252 * 2 + 1 = 505 frames, the 1 being the sample
    // in the header. A stated count above the room is refused, as it would read into the next
    // block or beyond the data.
    const size_t framesPerBlock =
        format.samplesPerBlock == 0 ? roomPerBlock : static_cast<size_t>(format.samplesPerBlock);
    if (framesPerBlock > roomPerBlock) {
        return false;
    }
    const size_t blocks = data.size() / blockBytes;
    samples->assign(blocks * framesPerBlock * channels, 0);
    std::vector<ImaChannel> state(channels);
    for (size_t block = 0; block < blocks; ++block) {
        const uint8_t* in = data.data() + block * blockBytes;
        int16_t* out = samples->data() + block * framesPerBlock * channels;
        for (size_t c = 0; c < channels; ++c) {
            const uint8_t* header = in + 4 * c;
            state[c].sample = static_cast<int16_t>(Little16(header));
            // The header's sample is signed, and the file's step index is capped because Next uses
            // it to index the table unchecked. Setting both here makes each block decodable
            // without the one before.
            state[c].index = std::min<int>(header[2], 88);
            out[c] = static_cast<int16_t>(state[c].sample);
        }
        const uint8_t* group = in + 4 * channels;
        for (size_t frame = 1; frame < framesPerBlock; frame += 8) {
            // The last group may be used only in part: with 500 frames to a block it starts at
            // frame 497 and gives 3. The pointer still moves on by the full four bytes to reach
            // the next channel's group.
            const size_t count = std::min<size_t>(8, framesPerBlock - frame);
            for (size_t c = 0; c < channels; ++c) {
                for (size_t i = 0; i < count; ++i) {
                    uint8_t byte = group[i / 2];
                    int nibble = (i % 2 == 0) ? (byte & 0x0F) : (byte >> 4);
                    out[(frame + i) * channels + c] = state[c].Next(nibble);
                }
                group += 4;
            }
        }
    }
    return true;
}

// The caller has checked channels and bits, so a frame has at least one byte and the division
// below is valid. Bytes after the last whole frame are dropped.
bool DecodeUncompressed(const Format& format, std::span<const uint8_t> data,
                        std::vector<int16_t>* samples) {
    const size_t channels = static_cast<size_t>(format.channels);
    const size_t sampleBytes = static_cast<size_t>(format.bits / 8);
    const size_t frameBytes = sampleBytes * channels;
    // A block is one frame; a header that states a smaller block is taken to mean that,
    // one that states a larger one is refused.
    if (static_cast<size_t>(format.blockAlign) > frameBytes) {
        return false;
    }
    const size_t blockBytes = frameBytes;
    const size_t frames = data.size() / blockBytes;
    samples->resize(frames * channels);
    for (size_t frame = 0; frame < frames; ++frame) {
        const uint8_t* in = data.data() + frame * blockBytes;
        for (size_t c = 0; c < channels; ++c, in += sampleBytes) {
            int16_t value = 0;
            switch (format.tag) {
            case kFormatALaw:
                value = FromALaw(in[0]);
                break;
            case kFormatMuLaw:
                value = FromMuLaw(in[0]);
                break;
            case kFormatFloat: {
                float f;
                uint32_t bits = Little32(in);
                std::memcpy(&f, &bits, sizeof f);
                value = FromFloat(f);
                break;
            }
            default:
                switch (sampleBytes) {
                case 1:
                    // 8-bit PCM is unsigned with silence at 128: 0 becomes -32768, 128 becomes 0
                    // and 255 becomes 32512.
                    value = static_cast<int16_t>((in[0] - 128) * 256);
                    break;
                case 2:
                    value = static_cast<int16_t>(Little16(in));
                    break;
                default:
                    // The two most significant bytes of a 24- or 32-bit sample.
                    value = static_cast<int16_t>(Little16(in + sampleBytes - 2));
                    break;
                }
            }
            (*samples)[frame * channels + c] = value;
        }
    }
    return true;
}

bool SupportedSampleFormat(const Format& format) {
    switch (format.tag) {
    case kFormatPcm:
        return format.bits == 8 || format.bits == 16 || format.bits == 24 || format.bits == 32;
    case kFormatFloat:
        return format.bits == 32;
    case kFormatALaw:
    case kFormatMuLaw:
        return format.bits == 8;
    // The bit depth of IMA ADPCM is checked in DecodeImaAdpcm, together with the block size.
    case kFormatImaAdpcm:
        return true;
    default:
        return false;
    }
}

} // namespace

DecodedWave DecodeRiffWave(std::span<const uint8_t> bytes, std::string source) {
    if (bytes.size() > kMaxWaveFileBytes) {
        return {nullptr, WaveError::TooLarge};
    }
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        return {nullptr, WaveError::BadFormat};
    }
    // The chunks lie within the RIFF chunk's stated size, or the file when it states 0.
    const uint32_t riffSize = Little32(bytes.data() + 4);
    size_t end = bytes.size();
    if (riffSize != 0) {
        // The stated size leaves out the first 8 bytes, the tag and the size itself. The sum is
        // made in 64 bits so that a size near the 32-bit limit cannot wrap.
        end = static_cast<size_t>(std::min<uint64_t>(end, uint64_t{riffSize} + 8));
    }

    std::optional<Format> format;
    std::optional<std::span<const uint8_t>> data;
    size_t at = 12;
    // The search ends at the first data chunk, so a fmt chunk that comes after it is not seen and
    // the file is refused. Of several fmt chunks before it, the last one counts.
    for (int chunk = 0; chunk < kMaxChunks && !data && at + 8 <= end; ++chunk) {
        const uint8_t* header = bytes.data() + at;
        const uint32_t size = Little32(header + 4);
        const size_t start = at + 8;
        // The RIFF size bounds the search, not the chunks: a chunk found within it has what
        // the file holds of it.
        const size_t available = std::min<uint64_t>(size, bytes.size() - start);
        std::span<const uint8_t> body = bytes.subspan(start, available);
        if (std::memcmp(header, "fmt ", 4) == 0) {
            format = ReadFormat(body);
            if (!format) {
                return {nullptr, WaveError::BadFormat};
            }
        } else if (std::memcmp(header, "data", 4) == 0) {
            data = body;
        }
        // Chunks are padded to an even length: one of 5 bytes is followed by the next header 6
        // bytes after its start. The cap at the end makes an oversized chunk finish the loop.
        at = static_cast<size_t>(std::min<uint64_t>(uint64_t{start} + size + (size & 1), end));
    }
    if (!format || !data) {
        return {nullptr, WaveError::BadFormat};
    }
    // These checks must come before decoding: zero channels would make the decoders divide by
    // zero, and the rate has to fit the int it is stored in.
    if (format->channels < 1 || format->channels > kMaxWaveChannels || format->rate == 0 ||
        format->rate > 0x7FFFFFFF || !SupportedSampleFormat(*format)) {
        return {nullptr, WaveError::BadFormat};
    }

    std::vector<int16_t> samples;
    bool decoded = format->tag == kFormatImaAdpcm ? DecodeImaAdpcm(*format, *data, &samples)
                                                  : DecodeUncompressed(*format, *data, &samples);
    if (!decoded) {
        return {nullptr, WaveError::BadFormat};
    }
    auto wave = std::make_shared<audio::Wave>();
    wave->source = std::move(source);
    wave->sampleRate = static_cast<int>(format->rate);
    wave->channels = format->channels;
    wave->samples = std::move(samples);
    return {std::move(wave), WaveError::None};
}

} // namespace win::mci
