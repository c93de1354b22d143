/*
 * Checks how a WebAudioDevice follows its voices by the clock alone, with no browser behind it.
 * The fixture puts a virtual clock in place of the current one, and each test gives its device an
 * output that records accepted starts and silenced voices. The tests start made-up waves, move the
 * clock by hand and compare what the device reports with what reached the output.
 */
#include "platform/backends/webaudio.h"
#include "platform/user/clock.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace win;
using namespace win::audio;

// Notes what the device asked the browser to do.
class NotingOutput final : public WebAudioOutput {
public:
    struct Played {
        VoiceId voice;
        size_t fromFrame;
        int sampleRate;
    };
    bool Play(VoiceId voice, const Wave& wave, size_t fromFrame) override {
        if (refuse) {
            return false;
        }
        played.push_back({voice, fromFrame, wave.sampleRate});
        return true;
    }
    void Silence(VoiceId voice) override { silenced.push_back(voice); }

    bool refuse = false;
    std::vector<Played> played;
    std::vector<VoiceId> silenced;
};

std::shared_ptr<const Wave> Tone(int frames, int rate, int channels = 1) {
    auto wave = std::make_shared<Wave>();
    wave->sampleRate = rate;
    wave->channels = channels;
    // A frame is one sample per channel, so 8000 stereo frames take 16000 samples.
    wave->samples.assign(static_cast<size_t>(frames) * channels, 100);
    return wave;
}

class WebAudioTest : public ::testing::Test {
protected:
    void SetUp() override { previous = SetClock(&clock); }
    // The clock is a member of the fixture, so it must be out of use before the fixture is
    // destroyed.
    void TearDown() override { SetClock(previous); }
    VirtualClock clock{1000};
    Clock* previous = nullptr;
    NotingOutput output;
};

TEST_F(WebAudioTest, AVoiceLastsItsWaveOnTheClockWhetherOrNotItIsHeard) {
    WebAudioDevice device(output);
    // 11025 frames at 11025 Hz from frame 1025 on: 10000 frames, 907.03 ms, so 908.
    VoiceId voice = device.Start(Tone(11025, 11025), 1025);
    ASSERT_NE(voice, 0u);
    ASSERT_EQ(output.played.size(), 1u);
    EXPECT_EQ(output.played[0].voice, voice);
    EXPECT_EQ(output.played[0].fromFrame, 1025u);
    EXPECT_EQ(output.played[0].sampleRate, 11025);
    clock.Advance(907);
    EXPECT_FALSE(device.HasEnded(voice));
    clock.Advance(1);
    EXPECT_TRUE(device.HasEnded(voice));
    EXPECT_EQ(device.PlayingVoices(), 0u);
    EXPECT_TRUE(output.silenced.empty());
    // HasEnded has already reported this voice as over, and stopping it then gives 0 rather than
    // its end position.
    EXPECT_EQ(device.Stop(voice), 0u);
}

TEST_F(WebAudioTest, StoppingEarlySilencesTheVoiceAndTellsWhereItWas) {
    WebAudioDevice device(output);
    VoiceId first = device.Start(Tone(8000, 8000), 0);
    // 4000 frames are left at 8000 Hz, so this voice is due to end after 500 ms.
    VoiceId second = device.Start(Tone(8000, 8000, 2), 4000);
    EXPECT_NE(first, second);
    clock.Advance(250);
    // 250 ms at 8000 frames a second is 2000 frames from the start at 0.
    EXPECT_EQ(device.Stop(first), 2000u);
    EXPECT_EQ(output.silenced, (std::vector<VoiceId>{first}));
    EXPECT_TRUE(device.HasEnded(first));
    // A voice stopped after its time is up is at its end and has nothing left to silence.
    clock.Advance(600);
    EXPECT_EQ(device.Stop(second), 8000u);
    EXPECT_EQ(output.silenced.size(), 1u);
}

TEST_F(WebAudioTest, RefusedAndEmptyWavesGiveNoVoice) {
    WebAudioDevice device(output);
    output.refuse = true;
    EXPECT_EQ(device.Start(Tone(100, 8000), 0), 0u);
    output.refuse = false;
    EXPECT_EQ(device.Start(nullptr, 0), 0u);
    EXPECT_EQ(device.Start(Tone(100, 0), 0), 0u);
    // Past the end: a voice of no frames, which has ended at once.
    VoiceId past = device.Start(Tone(100, 8000), 500);
    ASSERT_NE(past, 0u);
    // The start position 500 is cut to the wave's length of 100 frames.
    EXPECT_EQ(output.played.back().fromFrame, 100u);
    EXPECT_TRUE(device.HasEnded(past));
}

TEST_F(WebAudioTest, DestroyingTheDeviceSilencesWhatStillPlays) {
    VoiceId playing = 0;
    {
        WebAudioDevice device(output);
        // 80 frames at 8000 Hz last 10 ms, so after 20 ms only the second voice is left to
        // silence.
        VoiceId ended = device.Start(Tone(80, 8000), 0);
        playing = device.Start(Tone(8000, 8000), 0);
        clock.Advance(20);
        EXPECT_TRUE(device.HasEnded(ended));
    }
    EXPECT_EQ(output.silenced, (std::vector<VoiceId>{playing}));
}

} // namespace
