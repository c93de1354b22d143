// The frame-sound rule, seen through the MCI commands it sends to the recording audio
// device: a new sound starts, carries on through frames that name none while they follow
// one another, plays again only once it has ended, and stops on any other frame.
#include "src/player/animation.h"
#include "tests/platform/mmsystem/wave_builder.h"
#include "tests/src/player/player_environment.h"
#include "tests/src/player/stream_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace testing_stream;
using testing_player::PlayerEnvironment;
using Commands = std::vector<std::string>;

const std::string SoundFolder = "C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\";

// A mono 8000 Hz wave of that many milliseconds.
std::string Wave(int milliseconds) {
    return qvn::test::Pcm16Wave(std::vector<int16_t>(static_cast<size_t>(8 * milliseconds), 100), 1,
                                8000);
}

// Frames 1 to n, frame k naming sounds[k - 1], each placing one square.
Bytes SoundStream(const std::vector<int>& sounds, int loop = 0) {
    HeaderFields h;
    h.castCount = 1;
    h.frameCount = static_cast<int>(sounds.size());
    h.loop = loop;
    Bytes stream = Header(Form::Long, h);
    for (size_t k = 1; k <= sounds.size(); ++k) {
        BlockBuilder block(Form::Long);
        block.Frame(static_cast<int>(k), sounds[k - 1]).Place(1, 0, 0);
        if (k == 1) {
            block.Member(1).Rect({0, 0, 8, 8, 35, 35, 35, 35, 12, 255, 0});
        }
        Bytes bytes = block.Build();
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

class AnimationSound : public ::testing::Test {
protected:
    AnimationSound() { environment.InstallBrowser("C:\\NETSCAPE"); }

    void AddSound(int number, int milliseconds) {
        environment.WriteFile("NETSCAPE/PLUGINS/QVN_WAV/" + std::to_string(number) + ".WAV",
                              Wave(milliseconds));
    }

    // One timer tick 100 ms after the last, then the message pump, as the movie window
    // runs them; returns the commands sent during the tick.
    Commands Tick(Animation& animation) {
        const size_t before = environment.commands.size();
        environment.clock.Advance(100);
        animation.AdvanceFrame(animation.GetBounds());
        environment.Pump();
        return Commands(environment.commands.begin() + static_cast<long>(before),
                        environment.commands.end());
    }

    // The alias of an open command: its last word.
    static std::string AliasOf(const std::string& openCommand) {
        return openCommand.substr(openCommand.rfind(' ') + 1);
    }

    PlayerEnvironment environment;
};

TEST_F(AnimationSound, SoundStartsCarriesOnAndStopsOnARepaint) {
    AddSound(7, 5000);
    auto animation = environment.Load(SoundStream({0, 0, 7, 0, 0}));
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(Tick(*animation), Commands{});
    const Commands started = Tick(*animation);
    ASSERT_EQ(started.size(), 2u);
    const std::string alias = AliasOf(started[0]);
    EXPECT_EQ(started[0], "open " + SoundFolder + "7.WAV type waveaudio alias " + alias);
    EXPECT_EQ(started[1], "play " + alias + " notify");
    EXPECT_EQ(animation->CurrentSound(), 7);
    const win::DWORD startedAt = environment.clock.Now();
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(animation->CurrentFrame(), 5);
    EXPECT_NE(animation->SoundObject(), nullptr);
    ASSERT_EQ(environment.audio.Log().size(), 1u);
    EXPECT_EQ(environment.audio.Log()[0].ending, win::audio::PlayedSound::Ending::StillPlaying);

    environment.commands.clear();
    animation->RepaintCurrentFrame(animation->GetBounds());
    EXPECT_EQ(environment.commands, (Commands{"stop " + alias, "stop " + alias, "close " + alias}));
    EXPECT_EQ(animation->SoundObject(), nullptr);
    EXPECT_EQ(animation->CurrentSound(), 0);
    // The device played it from frame 3 until the repaint stopped it, 200 ms later.
    ASSERT_EQ(environment.audio.Log().size(), 1u);
    const win::audio::PlayedSound& played = environment.audio.Log()[0];
    EXPECT_EQ(played.ending, win::audio::PlayedSound::Ending::Stopped);
    EXPECT_EQ(played.startTick, startedAt);
    EXPECT_EQ(played.endTick, startedAt + 200);
}

TEST_F(AnimationSound, SameSoundOnTheNextFrameIsLeftPlaying) {
    AddSound(7, 5000);
    auto animation = environment.Load(SoundStream({0, 0, 7, 7, 0}));
    Tick(*animation);
    Tick(*animation);
    const std::string alias = AliasOf(Tick(*animation).at(0));
    EXPECT_EQ(Tick(*animation), Commands{});
    // Frame 5 names no sound and does not follow the frame that started it.
    EXPECT_EQ(Tick(*animation), (Commands{"stop " + alias, "stop " + alias, "close " + alias}));
}

TEST_F(AnimationSound, SameSoundOnTheNextFramePlaysAgainOnceEnded) {
    AddSound(7, 50);
    auto animation = environment.Load(SoundStream({0, 0, 7, 7, 0}));
    Tick(*animation);
    Tick(*animation);
    const Commands started = Tick(*animation);
    ASSERT_EQ(started.size(), 2u);
    const std::string first = AliasOf(started[0]);
    // The sound ends; its completion, dispatched by the pump, closes the device.
    environment.commands.clear();
    environment.clock.Advance(60);
    environment.Pump();
    EXPECT_EQ(environment.commands, (Commands{"stop " + first, "close " + first}));
    // Frame 4 opens it again under a new alias.
    const Commands frame4 = Tick(*animation);
    ASSERT_EQ(frame4.size(), 2u);
    const std::string second = AliasOf(frame4[0]);
    EXPECT_NE(second, first);
    EXPECT_EQ(frame4[0], "open " + SoundFolder + "7.WAV type waveaudio alias " + second);
    EXPECT_EQ(frame4[1], "play " + second + " notify");
}

TEST_F(AnimationSound, NewSoundReplacesTheOneBefore) {
    AddSound(7, 5000);
    AddSound(8, 5000);
    auto animation = environment.Load(SoundStream({7, 8}));
    const std::string first = AliasOf(Tick(*animation).at(0));
    const Commands next = Tick(*animation);
    ASSERT_EQ(next.size(), 5u);
    EXPECT_EQ(next[0], "stop " + first);
    EXPECT_EQ(next[1], "stop " + first);
    EXPECT_EQ(next[2], "close " + first);
    EXPECT_EQ(next[3], "open " + SoundFolder + "8.WAV type waveaudio alias " + AliasOf(next[3]));
    EXPECT_EQ(animation->CurrentSound(), 8);
}

TEST_F(AnimationSound, SoundNumber65535IsMinusOne) {
    AddSound(-1, 5000);
    auto animation = environment.Load(SoundStream({0xFFFF}));
    const Commands started = Tick(*animation);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0],
              "open " + SoundFolder + "-1.WAV type waveaudio alias " + AliasOf(started[0]));
}

TEST_F(AnimationSound, DestroyingTheAnimationStopsAndClosesItsSound) {
    AddSound(7, 5000);
    auto animation = environment.Load(SoundStream({7, 0}));
    const std::string alias = AliasOf(Tick(*animation).at(0));
    environment.commands.clear();
    animation.reset();
    EXPECT_EQ(environment.commands, (Commands{"stop " + alias, "close " + alias}));
}

TEST_F(AnimationSound, LoopingBackToFrameSixStopsTheSoundOfTheLastFrame) {
    AddSound(7, 5000);
    auto animation = environment.Load(SoundStream({0, 0, 0, 0, 0, 0, 7}, 1));
    for (int k = 1; k <= 6; ++k) {
        Tick(*animation);
    }
    const std::string alias = AliasOf(Tick(*animation).at(0));
    // Frame 6 again: no sound, and not the frame after the one that started it.
    EXPECT_EQ(Tick(*animation), (Commands{"stop " + alias, "stop " + alias, "close " + alias}));
}

TEST_F(AnimationSound, MissingSoundFileShowsTheDeviceErrorsAndTheFramePlays) {
    auto animation = environment.Load(SoundStream({9, 9, 0}));
    const Commands started = Tick(*animation);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(animation->CurrentFrame(), 1);
    EXPECT_EQ(environment.presenter.shown.size(), 2u);
    EXPECT_EQ(environment.WindowPixel(1, 1), win::RGB(255, 0, 0));
    // Marked playing although nothing plays: the next frame naming it does nothing.
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(environment.presenter.shown.size(), 2u);
}

TEST_F(AnimationSound, PathTooLongForTheClipPlaysNothing) {
    // 126 characters of install directory give a 143-character sound folder, which leaves
    // no room for a file name.
    environment.InstallBrowser("C:\\" + std::string(123, 'D'));
    AddSound(7, 5000);
    auto animation = environment.Load(SoundStream({7, 7}));
    ASSERT_EQ(std::string(animation->SoundDirectory()).size(), 143u);
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(animation->CurrentSound(), 7);
    EXPECT_EQ(animation->SoundObject(), nullptr);
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(animation->CurrentFrame(), 2);
    EXPECT_TRUE(environment.presenter.shown.empty());
}

TEST_F(AnimationSound, NoSoundFolderPlaysNothing) {
    environment.InstallBrowser("C:\\" + std::string(140, 'D'));
    auto animation = environment.Load(SoundStream({7}));
    EXPECT_STREQ(animation->SoundDirectory(), "");
    EXPECT_EQ(Tick(*animation), Commands{});
    EXPECT_EQ(animation->CurrentFrame(), 1);
}

} // namespace
