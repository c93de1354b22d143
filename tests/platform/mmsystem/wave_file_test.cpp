/*
 * Checks the wave decoder by the error it returns and by the samples it produces. Most tests build
 * a file in memory as a byte string, pass it as a span and compare the result with 16-bit samples;
 * the last one goes through a scratch folder on disk. Damaged input has no fixed expected outcome,
 * so there only the rules that a successful decode must keep are checked. The error comes first in
 * each case, and the wave is read only after success.
 */
#include "platform/mmsystem/wave_file.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/platform/mmsystem/wave_builder.h"

#include <gtest/gtest.h>
#include <random>
#include <span>

namespace {

using win::mci::DecodeWave;
using win::mci::WaveError;

// The span borrows the bytes of text, so the string must outlive the span's use. A temporary
// string is fine inside a DecodeWave call, as it lives to the end of the full expression.
std::span<const uint8_t> Bytes(const std::string& text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(WaveFile, DecodesSixteenBitPcmSampleForSample) {
    std::vector<int16_t> samples = {0, 1, -1, 32767, -32768, 1234, -4321, 7};
    std::string file = qvn::test::Pcm16Wave(samples, 2, 11025);
    win::mci::DecodedWave decoded = DecodeWave(Bytes(file), "stereo.wav");
    ASSERT_EQ(decoded.error, WaveError::None);
    EXPECT_EQ(decoded.wave->source, "stereo.wav");
    EXPECT_EQ(decoded.wave->sampleRate, 11025);
    EXPECT_EQ(decoded.wave->channels, 2);
    EXPECT_EQ(decoded.wave->FrameCount(), 4u);
    EXPECT_EQ(decoded.wave->samples, samples);
}

TEST(WaveFile, WidensEightBitPcmAndDecodesImaAdpcm) {
    std::string eight = qvn::test::Pcm8Wave({128, 255, 0, 64}, 1, 8000);
    win::mci::DecodedWave decoded = DecodeWave(Bytes(eight), "eight.wav");
    ASSERT_EQ(decoded.error, WaveError::None);
    // Eight-bit samples are unsigned around 128 and become (value - 128) * 256, so 64 gives -64 *
    // 256.
    EXPECT_EQ(decoded.wave->samples, (std::vector<int16_t>{0, 127 * 256, -128 * 256, -64 * 256}));

    // 24-bit data keeps its top 16 bits.
    std::string data("\x56\x34\x12\xFF\xFF\xFF\x00\x00\x80", 9);
    // The length 9 keeps the NUL bytes in the data. Samples are little-endian: 56 34 12 is
    // 0x123456, which leaves 0x1234.
    std::string deep = qvn::test::RiffWave(qvn::test::PcmFormat(1, 8000, 24), data);
    decoded = DecodeWave(Bytes(deep), "deep.wav");
    ASSERT_EQ(decoded.error, WaveError::None);
    EXPECT_EQ(decoded.wave->samples, (std::vector<int16_t>{0x1234, -1, -32768}));

    std::string adpcm = qvn::test::ImaAdpcmWave(1000, 22050);
    decoded = DecodeWave(Bytes(adpcm), "adpcm.wav");
    ASSERT_EQ(decoded.error, WaveError::None);
    EXPECT_EQ(decoded.wave->sampleRate, 22050);
    ASSERT_EQ(decoded.wave->FrameCount(), 505u);
    for (int16_t sample : decoded.wave->samples) {
        ASSERT_EQ(sample, 1000);
    }
}

TEST(WaveFile, RefusesWhatIsNotAWaveFile) {
    const std::string notWaves[] = {"", "RIFF", "RIFF\x04\0\0\0WAVE", "hello, this is text",
                                    std::string(64, '\0')};
    for (const std::string& bytes : notWaves) {
        EXPECT_EQ(DecodeWave(Bytes(bytes), "x").error, WaveError::BadFormat);
    }
    // Nine 16-bit channels make 18-byte frames, so 36 bytes are two whole frames and an incomplete
    // frame cannot be the reason for the refusal.
    std::string format = qvn::test::PcmFormat(9, 8000, 16);
    EXPECT_EQ(DecodeWave(Bytes(qvn::test::RiffWave(format, std::string(36, '\0'))), "x").error,
              WaveError::BadFormat);
}

// Damaged files never crash the decoder: every cut and a run of random byte changes
// either decode to whole frames or are refused.
TEST(WaveFile, SurvivesCutAndDamagedFiles) {
    std::string good = qvn::test::RampWave(200, 8000);
    std::string adpcm = qvn::test::ImaAdpcmWave(-5, 8000);
    for (const std::string* original : {&good, &adpcm}) {
        for (size_t length = 0; length <= original->size(); ++length) {
            win::mci::DecodedWave decoded = DecodeWave(Bytes(original->substr(0, length)), "cut");
            if (decoded.error == WaveError::None) {
                EXPECT_EQ(decoded.wave->samples.size() % decoded.wave->channels, 0u);
            }
        }
    }
    // The fixed seed makes a failing round repeatable.
    std::mt19937 random(7);
    for (int round = 0; round < 2000; ++round) {
        std::string damaged = round % 2 ? good : adpcm;
        for (int change = 0; change < 4; ++change) {
            // The new byte is drawn before the index, because an assignment evaluates its right
            // side first. Two changes may hit the same byte.
            damaged[random() % damaged.size()] = static_cast<char>(random());
        }
        win::mci::DecodedWave decoded = DecodeWave(Bytes(damaged), "damaged");
        if (decoded.error == WaveError::None) {
            EXPECT_GE(decoded.wave->channels, 1);
            EXPECT_LE(decoded.wave->channels, win::mci::kMaxWaveChannels);
        }
    }
}

TEST(WaveFile, LoadsFromTheHostFileSystem) {
    qvn::test::ScratchFolder scratch;
    auto path = scratch.Write("a.wav", qvn::test::RampWave(10, 8000));
    win::mci::DecodedWave decoded = win::mci::LoadWaveFile(path);
    ASSERT_EQ(decoded.error, WaveError::None);
    EXPECT_EQ(decoded.wave->source, path.string());
    EXPECT_EQ(decoded.wave->samples.front(), 1);
    EXPECT_EQ(decoded.wave->samples.back(), 10);
    EXPECT_EQ(win::mci::LoadWaveFile(scratch.Path() / "none.wav").error, WaveError::Unreadable);
    // A folder exists but cannot be read as a file, so it counts as unreadable, not as a bad
    // format.
    EXPECT_EQ(win::mci::LoadWaveFile(scratch.Path()).error, WaveError::Unreadable);
}

} // namespace
