/*
 * Checks SoundClip, a media window that keeps a path, so that one Play both opens the file and
 * starts it. A completed sound closes the clip, which can then be played again under a new alias,
 * and destroying a clip stops and closes whatever it still holds open. The tests compare the
 * commands sent, the boxes shown and the start and end ticks in the play log.
 */
#include "platform/mmsystem/mmsystem.h"
#include "src/sound/sound_clip.h"
#include "tests/src/sound/sound_fixture.h"

#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using qvn::test::SoundFolder;
using Strings = std::vector<std::string>;

const std::string Twelve = std::string(SoundFolder) + "12.WAV";

class SoundClipTest : public qvn::test::SoundTest {};

TEST_F(SoundClipTest, AClipWithoutAPathDoesNothingOnPlay) {
    // The cast gives both entries the type const char*, which the braced list needs to deduce a
    // single element type. Null and empty paths must both read back as empty text.
    for (const char* path : {static_cast<const char*>(nullptr), ""}) {
        SoundClip clip(&owner, path);
        EXPECT_STREQ(clip.SoundPath(), "");
        clip.Play(win::HWND());
        EXPECT_EQ(clip.IsOpen(), 0);
        EXPECT_EQ(clip.IsPlaying(), 0);
    }
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(SoundClipTest, APathThatDoesNotFitIsGivenUpRatherThanCut) {
    struct Case {
        size_t length;
        bool kept;
    };
    // The limit lies between 143 and 144 characters: with its NUL the longest path that is kept
    // takes 144 bytes.
    for (Case c : {Case{142, true}, Case{143, true}, Case{144, false}, Case{400, false}}) {
        SCOPED_TRACE(c.length);
        std::string path = std::string(SoundFolder);
        // The name is filled with sevens up to the wanted length, less the folder and the 4
        // characters of ".WAV". The folder must be short enough for this subtraction not to wrap.
        path += std::string(c.length - path.size() - 4, '7') + ".WAV";
        ASSERT_EQ(path.size(), c.length);
        SoundClip clip(&owner, path.c_str());
        // A path is kept whole or not at all, since a shortened one could name a different file.
        EXPECT_EQ(std::string(clip.SoundPath()), c.kept ? path : "");
        if (!c.kept) {
            clip.Play(win::HWND());
            EXPECT_EQ(clip.IsOpen(), 0);
        }
    }
    // The clips that kept their path never played, so none of them sent anything.
    EXPECT_TRUE(sent.empty());
}

TEST_F(SoundClipTest, RecordsItsOwnerAndHangsItsWindowBelowIt) {
    SoundClip clip(&owner, Twelve.c_str());
    EXPECT_EQ(clip.OwnerWindow(), &owner);
    EXPECT_EQ(win::GetParent(clip.m_hWnd), owner.m_hWnd);
    EXPECT_STREQ(clip.SoundPath(), Twelve.c_str());
}

TEST_F(SoundClipTest, TwoPlaysWithACompletionBetweenUseTwoAliases) {
    SoundClip clip(&owner, Twelve.c_str());
    clip.Play(win::HWND());
    EXPECT_EQ(clip.IsPlaying(), 1);
    // The completion closes the device, so the second Play has to open the file again and takes
    // alias mci1.
    RunUntilIdle();
    EXPECT_EQ(clip.IsOpen(), 0);
    EXPECT_EQ(clip.IsPlaying(), 0);
    clip.Play(win::HWND());
    EXPECT_EQ(clip.IsPlaying(), 1);
    EXPECT_EQ(Commands(),
              (Strings{"open " + Twelve + " type waveaudio alias mci0", "play mci0 notify",
                       "stop mci0", "close mci0", "open " + Twelve + " type waveaudio alias mci1",
                       "play mci1 notify"}));
    RunUntilIdle();
    const auto& log = recorder.Log();
    ASSERT_EQ(log.size(), 2u);
    // The clock stands at 1000 and the sound lasts 100 ticks. The second play starts at 1100, the
    // tick at which the first one ended.
    EXPECT_EQ(log[0].startTick, 1000u);
    EXPECT_EQ(log[0].endTick, 1100u);
    EXPECT_EQ(log[1].startTick, 1100u);
    EXPECT_EQ(log[1].endTick, 1200u);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(SoundClipTest, StopThenDeleteSendsStopStopAndClose) {
    auto clip = std::make_unique<SoundClip>(&owner, Twelve.c_str());
    clip->Play(win::HWND());
    clock.Advance(30);
    // Stop ends the sound 30 ticks in, at 1030, but leaves the device open. Deleting the clip
    // therefore sends a stop of its own before the close, which makes two stops in the list.
    clip->Stop();
    clip.reset();
    // The stop's aborted notification was meant for the deleted clip's window: dropped.
    RunUntilIdle();
    EXPECT_EQ(Commands(), (Strings{"open " + Twelve + " type waveaudio alias mci0",
                                   "play mci0 notify", "stop mci0", "stop mci0", "close mci0"}));
    EXPECT_TRUE(presenter.shown.empty());
    // Asks the device layer itself, since the clip and its flags no longer exist.
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
    EXPECT_EQ(recorder.Log()[0].ending, win::audio::PlayedSound::Ending::Stopped);
    EXPECT_EQ(recorder.Log()[0].endTick, 1030u);
}

TEST_F(SoundClipTest, DeletingAPlayingClipSendsStopAndClose) {
    auto clip = std::make_unique<SoundClip>(&owner, Twelve.c_str());
    clip->Play(win::HWND());
    // The clip was not stopped first, so here the deletion sends the only stop, followed by the
    // close.
    clip.reset();
    RunUntilIdle();
    EXPECT_EQ(Commands(), (Strings{"open " + Twelve + " type waveaudio alias mci0",
                                   "play mci0 notify", "stop mci0", "close mci0"}));
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
}

TEST_F(SoundClipTest, DeletingAClipClosedByItsCompletionSendsNothing) {
    auto clip = std::make_unique<SoundClip>(&owner, Twelve.c_str());
    clip->Play(win::HWND());
    RunUntilIdle();
    // The completion has already sent stop and close, so the count is taken after it and must not
    // grow when the clip goes.
    size_t before = sent.size();
    clip.reset();
    EXPECT_EQ(sent.size(), before);
    // A clip that never played sends nothing either.
    SoundClip idle(&owner, Twelve.c_str());
    EXPECT_EQ(sent.size(), before);
}

TEST_F(SoundClipTest, SoundNumber65535NamesMinusOneDotWav) {
    const uint16_t stored = 65535;
    char path[SoundClip::SoundPathSize];
    // The stored number is unsigned, but the file name uses it as signed 16-bit: 65535 becomes -1.
    // It is then widened to int, the type that %d expects.
    std::snprintf(path, sizeof path, "%s%d.WAV", SoundFolder,
                  static_cast<int>(static_cast<int16_t>(stored)));
    SoundClip clip(&owner, path);
    clip.Play(win::HWND());
    EXPECT_EQ(sent.at(0).command,
              std::string("open ") + SoundFolder + "-1.WAV type waveaudio alias mci0");
    EXPECT_EQ(sent.at(0).result, 0u);
    RunUntilIdle();
    ASSERT_EQ(recorder.Log().size(), 1u);
    // The log names the real file, so this also shows the DOS path of the command being mapped to
    // the folder below the scratch directory.
    EXPECT_EQ(recorder.Log()[0].wave->source,
              (scratch.Path() / "c/Netscape/Plugins/qvn_wav/-1.WAV").string());
    // This file lasts 50 ticks, counted from 1000.
    EXPECT_EQ(clock.Now(), 1050u);
}

TEST_F(SoundClipTest, AMissingFileLeavesTheClipOpenAndPlayingUntilItIsDeleted) {
    const std::string missing = std::string(SoundFolder) + "7.WAV";
    auto clip = std::make_unique<SoundClip>(&owner, missing.c_str());
    clip->Play(win::HWND());
    // A single Play causes both boxes: the open fails, the clip still counts as open, and the play
    // then names an alias without a device.
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, "open " + missing + " type waveaudio alias mci0:\n" +
                                           ErrorText(win::MCIERR_FILE_NOT_FOUND));
    EXPECT_EQ(presenter.shown[1].text,
              "play mci0 notify:\n" + ErrorText(win::MCIERR_INVALID_DEVICE_NAME));
    EXPECT_EQ(clip->IsOpen(), 1);
    EXPECT_EQ(clip->IsPlaying(), 1);
    RunUntilIdle();
    // No sound means no completion, so the clip does not close itself and nothing is added to the
    // two commands.
    EXPECT_EQ(sent.size(), 2u);
    // The clip believes itself open, so deleting it sends stop and close, which fail too.
    clip.reset();
    EXPECT_EQ(Commands(), (Strings{"open " + missing + " type waveaudio alias mci0",
                                   "play mci0 notify", "stop mci0", "close mci0"}));
    // The failing stop and close each show a box too, which makes 2 + 2 = 4.
    EXPECT_EQ(presenter.shown.size(), 4u);
    EXPECT_TRUE(recorder.Log().empty());
}

} // namespace
