/*
 * Checks the rounding between frames and milliseconds in a wave, then a recording audio device
 * whose voices end by the current clock and leave entries in a log. The fixture swaps in a virtual
 * clock, so time moves only when a test calls Advance, and the frames a voice has reached follow
 * exactly from the milliseconds passed. The device tests start voices, advance the clock, then ask
 * HasEnded, Stop and Log what became of them. The clock starts 256 ms before the 32-bit tick count
 * wraps, so a test that advances further also covers the wrap.
 */
#include "platform/backends/recording_audio.h"
#include "platform/user/clock.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using win::audio::PlayedSound;
using win::audio::Wave;

// The vector holds one value per channel for each frame: 8 stereo frames make 16 samples, and
// FrameCount has to give 8 back.
std::shared_ptr<const Wave> MakeWave(int rate, int channels, size_t frames) {
    auto wave = std::make_shared<Wave>();
    wave->sampleRate = rate;
    wave->channels = channels;
    wave->samples.assign(frames * static_cast<size_t>(channels), 0);
    wave->source = "test.wav";
    return wave;
}

TEST(AudioWave, DurationsRoundUpAndFrameCountsRoundDown) {
    struct Case {
        int rate;
        size_t frames;
        win::DWORD milliseconds;
    };
    // At 8000 Hz a millisecond is 8 frames, so 8 frames last 1 ms while 9 need 2. Likewise 11026
    // frames at 11025 Hz run just past a second and give 1001.
    const Case cases[] = {{8000, 0, 0},         {8000, 1, 1},       {8000, 8, 1},
                          {8000, 9, 2},         {8000, 8000, 1000}, {11025, 11025, 1000},
                          {11025, 11026, 1001}, {44100, 441, 10},   {22050, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.frames << " frames");
        auto wave = MakeWave(c.rate, 2, c.frames);
        EXPECT_EQ(wave->FrameCount(), c.frames);
        EXPECT_EQ(wave->DurationMilliseconds(c.frames), c.milliseconds);
        // Whatever time the duration gives is enough for every frame, and a millisecond
        // less is not (for any sound that lasts at all).
        EXPECT_EQ(wave->FramesIn(c.milliseconds, c.frames), c.frames);
        // With a duration of 0 the unsigned subtraction below would wrap to a huge time.
        if (c.milliseconds > 0) {
            EXPECT_LT(wave->FramesIn(c.milliseconds - 1, c.frames), c.frames);
        }
    }
    // No rate, channels or samples are set here, and both calls still have to return 0, even for
    // 100 frames.
    Wave broken;
    EXPECT_EQ(broken.FrameCount(), 0u);
    EXPECT_EQ(broken.DurationMilliseconds(100), 0u);
}

class RecordingAudioTest : public ::testing::Test {
protected:
    // The earlier clock is kept so that TearDown can put it back before the fixture's own clock is
    // destroyed.
    void SetUp() override { previous = win::SetClock(&clock); }
    void TearDown() override { win::SetClock(previous); }

    win::VirtualClock clock{0xFFFFFF00u}; // close to the wrap of the tick count
    win::Clock* previous = nullptr;
};

TEST_F(RecordingAudioTest, VoicesEndAfterTheirDurationOnTheCurrentClock) {
    win::audio::RecordingAudioDevice device;
    auto wave = MakeWave(8000, 1, 8000); // one second
    win::audio::VoiceId first = device.Start(wave, 0);
    clock.Advance(250);
    win::audio::VoiceId second = device.Start(wave, 4000); // the second half
    EXPECT_NE(first, 0u);
    EXPECT_NE(second, first);

    // The second voice has 4000 frames left, which is 500 ms. After 499 ms it still plays, and the
    // next millisecond ends it.
    clock.Advance(499);
    EXPECT_FALSE(device.HasEnded(second));
    clock.Advance(1);
    EXPECT_TRUE(device.HasEnded(second));
    EXPECT_FALSE(device.HasEnded(first));
    // The first voice has run 250 + 500 ms at 8 frames each, hence frame 6000. Stopping the
    // finished second voice gives its last frame, and its log entry stays Finished.
    EXPECT_EQ(device.Stop(first), 6000u);
    EXPECT_EQ(device.Stop(second), 8000u);
    clock.Advance(1000);

    const auto& log = device.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].voice, first);
    EXPECT_EQ(log[0].ending, PlayedSound::Ending::Stopped);
    EXPECT_EQ(log[0].fromFrame, 0u);
    EXPECT_EQ(log[0].toFrame, 6000u);
    EXPECT_EQ(log[0].startTick, 0xFFFFFF00u);
    // The unsigned sum wraps past zero to 494, as the device's own tick has to. The last Advance
    // of 1000 ms must not move it.
    EXPECT_EQ(log[0].endTick, 0xFFFFFF00u + 750);
    EXPECT_EQ(log[1].ending, PlayedSound::Ending::Finished);
    EXPECT_EQ(log[1].fromFrame, 4000u);
    EXPECT_EQ(log[1].toFrame, 8000u);
    EXPECT_EQ(log[1].startTick, 0xFFFFFF00u + 250);
    EXPECT_EQ(log[1].endTick, 0xFFFFFF00u + 750);
    EXPECT_EQ(log[1].wave, wave);
}

TEST_F(RecordingAudioTest, TheLogShowsFinishedVoicesAtTheirDueTickWithoutBeingAsked) {
    win::audio::RecordingAudioDevice device;
    device.Start(MakeWave(1000, 1, 30), 0);
    EXPECT_EQ(device.Log()[0].ending, PlayedSound::Ending::StillPlaying);
    // While a voice plays, endTick already holds the tick at which it is due to end.
    EXPECT_EQ(device.Log()[0].endTick, 0xFFFFFF00u + 30);
    clock.Advance(500);
    // Neither HasEnded nor Stop was called in between, so Log itself has to settle the voice, and
    // with its due tick, not the later tick of the call.
    EXPECT_EQ(device.Log()[0].ending, PlayedSound::Ending::Finished);
    EXPECT_EQ(device.Log()[0].endTick, 0xFFFFFF00u + 30);
}

TEST_F(RecordingAudioTest, UnknownVoicesAndEmptyWavesAreHarmless) {
    win::audio::RecordingAudioDevice device;
    EXPECT_EQ(device.Start(nullptr, 0), 0u);
    EXPECT_TRUE(device.HasEnded(0));
    EXPECT_TRUE(device.HasEnded(77));
    EXPECT_EQ(device.Stop(77), 0u);
    // A start at frame 50 of a 10-frame wave is clamped to 10: the voice has nothing to play and
    // has ended at once, but it is still logged.
    win::audio::VoiceId past = device.Start(MakeWave(8000, 1, 10), 50);
    EXPECT_TRUE(device.HasEnded(past));
    EXPECT_EQ(device.Log()[0].fromFrame, 10u);
    device.ClearLog();
    EXPECT_TRUE(device.Log().empty());
    EXPECT_TRUE(device.HasEnded(past));
    // Ids keep rising after ClearLog, so an old id cannot come to mean a new voice.
    EXPECT_GT(device.Start(MakeWave(8000, 1, 10), 0), past);
}

TEST_F(RecordingAudioTest, ForgettingDropsEndedVoicesFromTheFrontOnly) {
    win::audio::RecordingAudioDevice device(win::audio::LogPolicy::ForgetEnded);
    win::audio::VoiceId longer = device.Start(MakeWave(1000, 1, 100), 0);
    win::audio::VoiceId shorter = device.Start(MakeWave(1000, 1, 10), 0);
    clock.Advance(20);
    EXPECT_TRUE(device.HasEnded(shorter));
    // The shorter voice is over but sits behind the longer one, so both entries stay. Once the
    // longer one is stopped, the front is free and both go.
    EXPECT_EQ(device.Log().size(), 2u);
    EXPECT_FALSE(device.HasEnded(longer));
    EXPECT_EQ(device.Stop(longer), 20u);
    EXPECT_TRUE(device.Log().empty());
    EXPECT_TRUE(device.HasEnded(longer));
}

} // namespace
