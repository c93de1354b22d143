// The SDL2 audio backend, heard through SDL's disk driver, which writes the mixed output
// to a file instead of a sound card: first the play_wav tool end to end, then the device
// itself.
#include "platform/backends/sdl_audio.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/platform/mmsystem/wave_builder.h"

#include <SDL.h>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<int16_t> ReadSamples(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::vector<int16_t> samples(bytes.size() / sizeof(int16_t));
    std::copy_n(bytes.data(), samples.size() * sizeof(int16_t),
                reinterpret_cast<char*>(samples.data()));
    return samples;
}

std::vector<int16_t> Ramp(int frames) {
    std::vector<int16_t> samples(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        samples[static_cast<size_t>(i)] = static_cast<int16_t>(1 + i % 30000);
    }
    return samples;
}

// Where the sound starts in the output, which begins with silence until the voice starts.
size_t FirstSound(const std::vector<int16_t>& output) {
    return static_cast<size_t>(
        std::find_if(output.begin(), output.end(), [](int16_t sample) { return sample != 0; }) -
        output.begin());
}

class PlayWavTool : public ::testing::Test {
protected:
    int Run(const std::string& arguments) {
        std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + output.string() +
                              "' '" PLAY_WAV_PATH "' " + arguments;
        return std::system(command.c_str());
    }

    qvn::test::ScratchFolder scratch;
    fs::path output = scratch.Path() / "out.raw";
};

TEST_F(PlayWavTool, PlaysEverySampleOfTheFileInItsOwnFormat) {
    const int frames = 4410; // 200 ms at 22050 Hz
    fs::path file = scratch.Write("ramp.wav", qvn::test::RampWave(frames, 22050));
    for (const char* mode : {"", "--mci "}) {
        SCOPED_TRACE(mode);
        fs::remove(output);
        ASSERT_EQ(Run(std::string(mode) + "--buffer 512 '" + file.string() + "'"), 0);
        std::vector<int16_t> samples = ReadSamples(output);
        size_t start = FirstSound(samples);
        ASSERT_LE(start + frames, samples.size());
        std::vector<int16_t> heard(samples.begin() + static_cast<ptrdiff_t>(start),
                                   samples.begin() + static_cast<ptrdiff_t>(start) + frames);
        EXPECT_EQ(heard, Ramp(frames));
        // Nothing but silence after the sound.
        EXPECT_TRUE(std::all_of(samples.begin() + static_cast<ptrdiff_t>(start) + frames,
                                samples.end(), [](int16_t sample) { return sample == 0; }));
    }
}

TEST_F(PlayWavTool, ConvertsToTheOutputFormatAskedFor) {
    const int frames = 2205; // 100 ms at 22050 Hz
    fs::path file = scratch.Write("ramp.wav", qvn::test::RampWave(frames, 22050));
    ASSERT_EQ(Run("--rate 44100 --channels 2 '" + file.string() + "'"), 0);
    std::vector<int16_t> samples = ReadSamples(output);
    ASSERT_EQ(samples.size() % 2, 0u);
    size_t firstFrame = FirstSound(samples) / 2;
    size_t sounding = 0;
    for (size_t frame = firstFrame; frame < samples.size() / 2; ++frame) {
        int16_t left = samples[2 * frame];
        int16_t right = samples[2 * frame + 1];
        EXPECT_EQ(left, right);
        if (left != 0) {
            sounding = frame - firstFrame + 1;
        }
    }
    // Twice the frames at twice the rate, give or take the resampler's filter edges.
    EXPECT_NEAR(static_cast<double>(sounding), 2.0 * frames, 0.01 * frames);
    // The middle of the ramp lands where it belongs: frame n of the file near output 2n.
    size_t middle = firstFrame + static_cast<size_t>(frames);
    EXPECT_NEAR(samples[2 * middle], frames / 2 + 1, 4);
}

TEST_F(PlayWavTool, RefusesWhatItCannotPlay) {
    EXPECT_NE(Run(""), 0);
    EXPECT_NE(Run("--rate"), 0);
    EXPECT_NE(Run("--rate fast x.wav"), 0);
    EXPECT_NE(Run("'" + (scratch.Path() / "missing.wav").string() + "'"), 0);
    fs::path text = scratch.Write("text.wav", "not a wave");
    EXPECT_NE(Run("'" + text.string() + "'"), 0);
}

class SdlAudioDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("SDL_AUDIODRIVER", "disk", 1);
        ::setenv("SDL_DISKAUDIOFILE", output.c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("SDL_AUDIODRIVER");
        ::unsetenv("SDL_DISKAUDIOFILE");
    }

    qvn::test::ScratchFolder scratch;
    fs::path output = scratch.Path() / "device.raw";
};

std::shared_ptr<const win::audio::Wave> MakeWave(int frames, int rate) {
    auto wave = std::make_shared<win::audio::Wave>();
    wave->sampleRate = rate;
    wave->channels = 1;
    wave->samples = Ramp(frames);
    return wave;
}

TEST_F(SdlAudioDeviceTest, VoicesEndInRealTimeAndStopWhereTheyWere) {
    win::audio::SdlAudioSettings settings;
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.bufferFrames = 256;
    win::audio::SdlAudioDevice device(settings);
    ASSERT_TRUE(device.IsOpen()) << device.ErrorText();
    EXPECT_EQ(device.SampleRate(), 8000);
    EXPECT_EQ(device.Channels(), 1);
    EXPECT_EQ(device.BufferMilliseconds(), 32u);

    // A quarter of a second, and a long sound stopped after a while.
    win::audio::VoiceId shorter = device.Start(MakeWave(2000, 8000), 0);
    win::audio::VoiceId longer = device.Start(MakeWave(80000, 8000), 1000);
    ASSERT_NE(shorter, 0u);
    ASSERT_NE(longer, 0u);
    Uint32 start = SDL_GetTicks();
    while (!device.HasEnded(shorter) && SDL_GetTicks() - start < 5000) {
        SDL_Delay(2);
    }
    Uint32 elapsed = SDL_GetTicks() - start;
    // Only the lower bounds are exact: a loaded machine may be late, never early.
    EXPECT_GE(elapsed + 2 * device.BufferMilliseconds(), 250u);
    EXPECT_LT(elapsed, 5000u);
    EXPECT_FALSE(device.HasEnded(longer));
    size_t reached = device.Stop(longer);
    EXPECT_GE(reached, 1000u + 2000u - 256u);
    EXPECT_LT(reached, 80000u);
    EXPECT_TRUE(device.HasEnded(longer));
    EXPECT_EQ(device.Stop(longer), 0u);
    EXPECT_EQ(device.Start(nullptr, 0), 0u);
}

TEST_F(SdlAudioDeviceTest, MixesVoicesWithSaturation) {
    win::audio::SdlAudioSettings settings;
    settings.sampleRate = 8000;
    settings.channels = 1;
    settings.bufferFrames = 256;
    {
        win::audio::SdlAudioDevice device(settings);
        ASSERT_TRUE(device.IsOpen()) << device.ErrorText();
        auto loud = std::make_shared<win::audio::Wave>();
        loud->sampleRate = 8000;
        loud->channels = 1;
        loud->samples.assign(800, 30000);
        win::audio::VoiceId first = device.Start(loud, 0);
        win::audio::VoiceId second = device.Start(loud, 0);
        while (!device.HasEnded(first) || !device.HasEnded(second)) {
            SDL_Delay(5);
        }
        SDL_Delay(100);
    }
    std::vector<int16_t> samples = ReadSamples(output);
    // The two voices overlap where both play (all of it, unless the output took a buffer
    // between the two starts) and saturate there; alone each gives its own value.
    size_t both = static_cast<size_t>(std::count(samples.begin(), samples.end(), int16_t{32767}));
    size_t alone = static_cast<size_t>(std::count(samples.begin(), samples.end(), int16_t{30000}));
    size_t silent = static_cast<size_t>(std::count(samples.begin(), samples.end(), int16_t{0}));
    EXPECT_EQ(both + alone + silent, samples.size());
    EXPECT_GE(both, 800u - 256u);
    EXPECT_EQ(alone, 2 * (800 - both));
}

} // namespace
