// The layer's own wave reader (used where SDL2 is not, as in the web player) against the
// SDL2 decoder that the native build uses: the same bytes must give the same samples.
#include "platform/mmsystem/wave_decoder.h"
#include "platform/mmsystem/wave_file.h"
#include "wave_builder.h"

#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace {

using qvn::test::PutLittle;
using qvn::test::RiffWave;
using win::mci::DecodedWave;
using win::mci::WaveError;

// The span only points into the string, so the file has to outlive it. Callers pass a string that
// lives until the decoder has returned.
std::span<const uint8_t> Bytes(const std::string& file) {
    return {reinterpret_cast<const uint8_t*>(file.data()), file.size()};
}

// Runs the layer's own reader directly. DecodeWave, used beside it in this test, is the route
// through SDL2.
DecodedWave Own(const std::string& file) {
    return win::mci::DecodeRiffWave(Bytes(file), "own.wav");
}

// Both readers decode the file, to the same rate, channels and samples.
void ExpectSameAsSdl(const std::string& file, const std::string& what) {
    DecodedWave sdl = win::mci::DecodeWave(Bytes(file), "sdl.wav");
    DecodedWave own = Own(file);
    // Both errors are checked before the waves are touched, since a failed decode need not give
    // one. A failed ASSERT leaves only this helper, not the test that called it, so a loop there
    // goes on with its next case.
    ASSERT_EQ(sdl.error, WaveError::None) << what;
    ASSERT_EQ(own.error, WaveError::None) << what;
    EXPECT_EQ(own.wave->sampleRate, sdl.wave->sampleRate) << what;
    EXPECT_EQ(own.wave->channels, sdl.wave->channels) << what;
    // The sizes must agree before the loop, which indexes both vectors by the length of one.
    // Comparing one by one names the first differing sample instead of printing two long vectors.
    ASSERT_EQ(own.wave->samples.size(), sdl.wave->samples.size()) << what;
    for (size_t i = 0; i < own.wave->samples.size(); ++i) {
        ASSERT_EQ(own.wave->samples[i], sdl.wave->samples[i]) << what << ", sample " << i;
    }
}

// Builds the body of a fmt chunk. Block size and bits are given separately rather than derived, so
// that tests can state headers that contradict themselves.
std::string Format(uint16_t tag, int channels, int rate, int blockAlign, int bits,
                   const std::string& extension = {}) {
    std::string format;
    PutLittle(format, tag, 2);
    PutLittle(format, static_cast<uint32_t>(channels), 2);
    PutLittle(format, static_cast<uint32_t>(rate), 4);
    PutLittle(format, static_cast<uint32_t>(rate * blockAlign), 4);
    PutLittle(format, static_cast<uint32_t>(blockAlign), 2);
    PutLittle(format, static_cast<uint32_t>(bits), 2);
    // The length field exists only when there is an extension: a plain header is 16 bytes, one
    // with a 2-byte extension is 20.
    if (!extension.empty()) {
        PutLittle(format, static_cast<uint32_t>(extension.size()), 2);
        format += extension;
    }
    return format;
}

// Takes raw output of mt19937, whose sequence the C++ standard fixes for a given seed, so each
// test works on the same bytes in every run. The engine is passed by reference and moves on with
// each call.
std::string RandomBytes(std::mt19937& random, size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

// Mono or stereo IMA ADPCM blocks of random nibbles, each block header with a random
// first sample and a step index in range.
std::string ImaData(std::mt19937& random, int channels, int blockAlign, int blocks, size_t tail) {
    std::string data;
    for (int block = 0; block < blocks; ++block) {
        std::string bytes = RandomBytes(random, static_cast<size_t>(blockAlign));
        // The block header has 4 bytes for each channel: two for the first sample, one for the
        // step index and one reserved. The sample stays random, the index is forced into 0 to 88,
        // the range of the 89-entry step table, and the reserved byte is zeroed. The tail added at
        // the end stands for an incomplete block.
        for (int c = 0; c < channels; ++c) {
            bytes[static_cast<size_t>(4 * c + 2)] = static_cast<char>(random() % 89);
            bytes[static_cast<size_t>(4 * c + 3)] = 0;
        }
        data += bytes;
    }
    return data + RandomBytes(random, tail);
}

std::string ImaExtension(int channels, int blockAlign) {
    std::string extension;
    // Frames in a block: one from the header and two for each data byte of a channel. A mono block
    // of 36 gives 32 * 2 + 1 = 65, and a stereo block of 512 gives 252 * 2 + 1 = 505.
    PutLittle(extension, static_cast<uint32_t>((blockAlign - 4 * channels) / channels * 2 + 1), 2);
    return extension;
}

TEST(WaveDecoder, PcmOfEveryWidthAndChannelCountMatchesSdl) {
    std::mt19937 random(7);
    for (int bits : {8, 16, 24, 32}) {
        for (int channels : {1, 2, 3}) {
            // For 24 bits and 3 channels a frame is 9 bytes, so 2710 bytes hold 301 frames and one
            // left over. With 8-bit mono the extra byte is a frame of its own.
            int blockAlign = channels * bits / 8;
            // An odd number of bytes leaves a cut last frame, which is not played.
            std::string data = RandomBytes(random, static_cast<size_t>(blockAlign * 301 + 1));
            std::string what =
                std::to_string(bits) + " bits, " + std::to_string(channels) + " channels";
            ExpectSameAsSdl(RiffWave(Format(1, channels, 11025, blockAlign, bits), data), what);
        }
    }
}

TEST(WaveDecoder, ReadsPcmInsideTheExtensibleFormat) {
    std::mt19937 random(8);
    std::string extension;
    PutLittle(extension, 16, 2);  // valid bits
    PutLittle(extension, 0x3, 4); // channel mask
    PutLittle(extension, 1, 2);   // sub-format: PCM
    // The length is given because the bytes contain zeros, at which a plain literal would end.
    // They bring the extension to 2 + 4 + 2 + 14 = 22 bytes.
    extension += std::string("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
    std::string data = RandomBytes(random, 4 * 200);
    std::string file = RiffWave(Format(0xFFFE, 2, 22050, 4, 16, extension), data);
    ExpectSameAsSdl(file, "extensible");
    DecodedWave own = Own(file);
    ASSERT_EQ(own.error, WaveError::None);
    // Puts the first sample together from its two bytes, low byte first, to show that 16-bit PCM
    // passes through unchanged and not merely as SDL reads it.
    EXPECT_EQ(own.wave->samples[0], static_cast<int16_t>(static_cast<uint8_t>(data[0]) |
                                                         (static_cast<uint8_t>(data[1]) << 8)));
}

TEST(WaveDecoder, ImaAdpcmMatchesSdlBlockForBlock) {
    std::mt19937 random(9);
    for (int channels : {1, 2}) {
        // Sizes are multiplied by the channels so that each channel has the same amount of data.
        // The tail of 17 bytes is shorter than the smallest block, 36, so it can never count as a
        // sixth one.
        for (int blockAlign : {256 * channels, 36 * channels, 1024 * channels}) {
            // A cut last block is dropped, as the default decoder does.
            std::string data = ImaData(random, channels, blockAlign, 5, 17);
            std::string file = RiffWave(
                Format(0x11, channels, 22050, blockAlign, 4, ImaExtension(channels, blockAlign)),
                data);
            ExpectSameAsSdl(file, "IMA, " + std::to_string(channels) + " channels, block " +
                                      std::to_string(blockAlign));
        }
    }
}

TEST(WaveDecoder, ImaAdpcmHeadersThatSayLessThanTheBlocksHoldMatchSdl) {
    std::mt19937 random(13);
    // A mono block of 36 bytes holds 65 frames, so each of these values is too low; both readers
    // must settle on the same number of samples.
    for (int stated : {0, 1, 2, 38, 64}) {
        std::string extension;
        PutLittle(extension, static_cast<uint32_t>(stated), 2);
        std::string file =
            RiffWave(Format(0x11, 1, 22050, 36, 4, extension), ImaData(random, 1, 36, 3, 0));
        ExpectSameAsSdl(file, "IMA stating " + std::to_string(stated) + " frames a block");
    }
    // A PCM header that states a block smaller than a frame.
    ExpectSameAsSdl(RiffWave(Format(1, 1, 8000, 1, 16), RandomBytes(random, 40)), "small block");
}

TEST(WaveDecoder, ImaAdpcmFollowsTheStepTable) {
    // One mono block of 8 bytes: first sample 1000, index 0, then nibbles 7 and 15.
    std::string data;
    PutLittle(data, 1000, 2);
    // The low nibble of a byte plays first, so 0xF7 gives 7 and then 15. The two zeros before it
    // are the step index and the reserved byte.
    data += std::string("\x00\x00\xF7\x00\x00\x00", 6);
    std::string extension;
    // Four data bytes hold 8 nibbles, and the header's sample makes 9 frames.
    PutLittle(extension, 9, 2);
    DecodedWave own = Own(RiffWave(Format(0x11, 1, 8000, 8, 4, extension), data));
    ASSERT_EQ(own.error, WaveError::None);
    ASSERT_EQ(own.wave->samples.size(), 9u);
    // Step 7, nibble 7: 7/8 + 7 + 7/2 + 7/4 = 0 + 7 + 3 + 1; index moves to 8 (step 16).
    EXPECT_EQ(own.wave->samples[1], 1011);
    // Step 16, nibble 15 subtracts 2 + 16 + 8 + 4.
    EXPECT_EQ(own.wave->samples[2], 981);
    // The index is now 16 (step 34); a nibble 0 adds step >> 3.
    EXPECT_EQ(own.wave->samples[3], 981 + (34 >> 3));

    // A step index past the table's end is its last step, 32767: nibble 1 adds
    // 32767 / 8 + 32767 / 4 to 0.
    std::string outOfTable;
    PutLittle(outOfTable, 0, 2);
    // The index byte 0xC8 is 200, far beyond the last entry, 88. The data byte 0x01 gives nibble 1
    // first.
    outOfTable += std::string("\xC8\x00\x01\x00\x00\x00", 6);
    DecodedWave clamped = Own(RiffWave(Format(0x11, 1, 8000, 8, 4, extension), outOfTable));
    ASSERT_EQ(clamped.error, WaveError::None);
    EXPECT_EQ(clamped.wave->samples[1], 4095 + 8191);
}

TEST(WaveDecoder, CompandedAndFloatSamplesMatchSdl) {
    std::string every;
    // An 8-bit code has 256 values, so one file covers the whole table of each companding law.
    for (int code = 0; code < 256; ++code) {
        every.push_back(static_cast<char>(code));
    }
    ExpectSameAsSdl(RiffWave(Format(6, 1, 8000, 1, 8), every), "A-law");
    ExpectSameAsSdl(RiffWave(Format(7, 1, 8000, 1, 8), every), "mu-law");

    std::string floats;
    for (float value : {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 1.5f, -7.0f, 0.999f, -0.25f, 1e-6f}) {
        uint32_t bits;
        // Copies the bits of the float into an integer, which PutLittle can then write in
        // little-endian order on any host.
        std::memcpy(&bits, &value, sizeof bits);
        PutLittle(floats, bits, 4);
    }
    // SDL's converter rounds some samples and cuts others, depending on where they fall
    // in its buffer; this reader always cuts toward zero, so the two differ by 1 at most.
    std::string file = RiffWave(Format(3, 1, 44100, 4, 32), floats);
    // ExpectSameAsSdl asks for equal samples and cannot be used here, so the comparison with its
    // tolerance of 1 is written out.
    DecodedWave own = Own(file);
    DecodedWave sdl = win::mci::DecodeWave(Bytes(file), "sdl.wav");
    ASSERT_EQ(own.error, WaveError::None);
    ASSERT_EQ(sdl.error, WaveError::None);
    ASSERT_EQ(own.wave->samples.size(), sdl.wave->samples.size());
    for (size_t i = 0; i < own.wave->samples.size(); ++i) {
        EXPECT_LE(std::abs(own.wave->samples[i] - sdl.wave->samples[i]), 1) << "sample " << i;
    }
    // The scale is 32767 with the fraction cut: 0.5 gives 16383.5 and so 16383, and 0.999 gives
    // 32734. Values beyond 1 are clamped, on the negative side to -32767 rather than -32768.
    EXPECT_EQ(own.wave->samples, (std::vector<int16_t>{0, 16383, -16383, 32767, -32767, 32767,
                                                       -32767, 32734, -8191, 0}));

    // Fixed values tie the tables down without SDL. The two A-law codes differ only in the top
    // bit, which holds the sign, hence 8 and -8.
    DecodedWave muLaw = Own(RiffWave(Format(7, 1, 8000, 1, 8), every));
    ASSERT_EQ(muLaw.error, WaveError::None);
    EXPECT_EQ(muLaw.wave->samples[0xFF], 0);
    EXPECT_EQ(muLaw.wave->samples[0x00], -32124);
    DecodedWave aLaw = Own(RiffWave(Format(6, 1, 8000, 1, 8), every));
    ASSERT_EQ(aLaw.error, WaveError::None);
    EXPECT_EQ(aLaw.wave->samples[0xD5], 8);
    EXPECT_EQ(aLaw.wave->samples[0x55], -8);
}

// A RIFF file from chunks laid out by hand, with the stated RIFF size given.
std::string Chunk(const char* id, const std::string& body) {
    // Copies exactly four characters, so an id has to be padded with a space where it is shorter,
    // as "fmt " is.
    std::string chunk(id, 4);
    PutLittle(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk += body;
    // The pad byte keeps the next chunk on an even offset and is not counted in the size written
    // above.
    if (body.size() % 2) {
        chunk.push_back('\0');
    }
    return chunk;
}
// The stated size is written as given and need not match the chunks, so that wrong sizes can be
// tested.
std::string Riff(const std::string& chunks, uint32_t statedSize) {
    std::string file = "RIFF";
    PutLittle(file, statedSize, 4);
    return file + "WAVE" + chunks;
}

TEST(WaveDecoder, FindsItsChunksAsSdlDoes) {
    std::mt19937 random(10);
    std::string format = Format(1, 1, 11025, 1, 8);
    std::string data = RandomBytes(random, 999);
    // The chunks of 13 and 3 bytes are odd, so a reader that forgets their pad byte would look for
    // the next id one byte too early.
    std::string padded = Chunk("LIST", RandomBytes(random, 13)) + Chunk("fmt ", format) +
                         Chunk("junk", RandomBytes(random, 3)) + Chunk("data", data);
    // The RIFF size counts the four letters of "WAVE" as well as the chunks.
    auto size = static_cast<uint32_t>(padded.size() + 4);
    ExpectSameAsSdl(Riff(padded, size), "unknown and odd-sized chunks");
    ExpectSameAsSdl(Riff(padded, 0), "RIFF size 0");
    ExpectSameAsSdl(Riff(padded, 0xFFFFFFF0u), "RIFF size past the end");
    // The data chunk says it holds more than the file has: what is there plays.
    std::string cut = Chunk("fmt ", format) + "data";
    // States 5000 bytes where 999 follow. At 8-bit mono a byte is a sample, so 999 samples must
    // come out.
    PutLittle(cut, 5000, 4);
    cut += data;
    ExpectSameAsSdl(Riff(cut, static_cast<uint32_t>(cut.size() + 4)), "cut data chunk");
    EXPECT_EQ(Own(Riff(cut, static_cast<uint32_t>(cut.size() + 4))).wave->samples.size(), 999u);
}

TEST(WaveDecoder, RefusesWhatItCannotPlay) {
    std::mt19937 random(11);
    std::string data = RandomBytes(random, 64);
    // From here each file breaks one thing: a file that ends after its mark, no fmt chunk, no data
    // chunk, 0 or 9 channels, a rate of 0, 12 bits, an unsupported tag, and a PCM block larger
    // than its frame. A block smaller than the frame is accepted in an earlier test.
    EXPECT_EQ(Own("RIFF").error, WaveError::BadFormat);
    EXPECT_EQ(Own(Riff(Chunk("data", data), 0)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(Riff(Chunk("fmt ", Format(1, 1, 8000, 1, 8)), 0)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(1, 0, 8000, 1, 8), data)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(1, 9, 8000, 9, 8), data)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(1, 1, 0, 1, 8), data)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(1, 1, 8000, 1, 12), data)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(0x55, 1, 8000, 1, 8), data)).error, WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(1, 1, 8000, 2, 8), data)).error, WaveError::BadFormat);
    std::string blocks = ImaData(random, 1, 36, 2, 0);
    // The stated frame count agrees with the block size here, so it is the 37-byte block itself
    // that is refused.
    EXPECT_EQ(Own(RiffWave(Format(0x11, 1, 8000, 37, 4, ImaExtension(1, 37)), blocks)).error,
              WaveError::BadFormat);
    std::string tooMany;
    // One more than the 65 frames that a 36-byte block can hold. Stating fewer is allowed; stating
    // more would ask for data beyond the block.
    PutLittle(tooMany, 66, 2);
    EXPECT_EQ(Own(RiffWave(Format(0x11, 1, 8000, 36, 4, tooMany), blocks)).error,
              WaveError::BadFormat);
    EXPECT_EQ(Own(RiffWave(Format(0x11, 1, 8000, 36, 3, ImaExtension(1, 36)), blocks)).error,
              WaveError::BadFormat);
}

// Damaged files never read outside their bytes (the sanitizer build checks that), and
// whenever both readers accept one they give the same samples.
TEST(WaveDecoder, DamagedFilesAreSafeAndAgreeWithSdlWhenBothRead) {
    std::mt19937 random(12);
    std::vector<std::string> originals = {
        RiffWave(Format(1, 2, 11025, 4, 16), RandomBytes(random, 400)),
        RiffWave(Format(1, 1, 11025, 1, 8), RandomBytes(random, 301)),
        RiffWave(Format(0x11, 1, 22050, 36, 4, ImaExtension(1, 36)), ImaData(random, 1, 36, 4, 0)),
    };
    int bothRead = 0;
    for (int round = 0; round < 3000; ++round) {
        // Works on a fresh copy, so damage does not add up; the rounds take the three originals in
        // turn, 1000 times each.
        std::string file = originals[static_cast<size_t>(round) % originals.size()];
        int changes = 1 + static_cast<int>(random() % 4);
        for (int i = 0; i < changes; ++i) {
            // Damage is kept to the first 48 bytes, where the headers are: sample data starts at
            // byte 44 in the PCM files and at 48 in the ADPCM one. Changes further on would mostly
            // alter samples and test little of the parsing.
            size_t at = random() % std::min<size_t>(file.size(), 48);
            file[at] = static_cast<char>(random() & 0xFF);
        }
        if (random() % 4 == 0) {
            // About a quarter of the files are also cut, to any length from 0 up to one byte less
            // than the whole, so an empty file is possible.
            file.resize(random() % file.size());
        }
        DecodedWave sdl = win::mci::DecodeWave(Bytes(file), "sdl.wav");
        DecodedWave own = Own(file);
        // One reader may refuse what the other takes; only files that both accept are compared.
        if (sdl.error == WaveError::None && own.error == WaveError::None) {
            ++bothRead;
            ASSERT_EQ(own.wave->channels, sdl.wave->channels) << "round " << round;
            ASSERT_EQ(own.wave->sampleRate, sdl.wave->sampleRate) << "round " << round;
            ASSERT_EQ(own.wave->samples, sdl.wave->samples) << "round " << round;
        }
    }
    // Guards against a test that passes because almost every damaged file was refused and nothing
    // was compared.
    EXPECT_GT(bothRead, 100);
}

} // namespace
