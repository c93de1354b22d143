/*
 * Drives WaveAudioWindow and compares the MCI command strings it sends, their results and the
 * message boxes that appear. Open takes an alias from aliasCounter, which all windows share, and
 * sends an open command; Play sends a play command that asks for a notification. That notification
 * arrives as a window message when RunUntilIdle handles the queue, and the window answers it with
 * stop and close. The open and playing flags follow the calls made and not their success, so a
 * failed open still counts as open.
 */
#include "platform/mmsystem/mmsystem.h"
#include "src/diag/report.h"
#include "src/sound/media_window.h"
#include "src/sound/wave_audio_window.h"
#include "tests/src/sound/sound_fixture.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using qvn::test::SoundFolder;
using Strings = std::vector<std::string>;

const std::string Twelve = std::string(SoundFolder) + "12.WAV";

class MediaWindowTest : public qvn::test::SoundTest {};

TEST_F(MediaWindowTest, NewAliasFormatsTheSignedCounterAndMovesItOn) {
    struct Case {
        int16_t counter;
        const char* alias;
        int16_t next;
    };
    // The alias is made from the value before the step, and the step wraps in 16 bits: 32767 is
    // followed by -32768, whose minus sign becomes part of the alias, and -1 leads back to 0.
    const Case cases[] = {{0, "mci0", 1},
                          {1, "mci1", 2},
                          {99, "mci99", 100},
                          {32767, "mci32767", -32768},
                          {-32768, "mci-32768", -32767},
                          {-1, "mci-1", 0}};
    WaveAudioWindow window(&owner);
    for (const Case& c : cases) {
        aliasCounter = c.counter;
        window.NewAlias();
        EXPECT_EQ(window.Alias(), c.alias);
        EXPECT_EQ(aliasCounter, c.next);
    }
    // Taking an alias only sets the name; no command goes out until Open.
    EXPECT_TRUE(sent.empty());
}

TEST_F(MediaWindowTest, EveryOpenInAnyWindowTakesTheNextAlias) {
    WaveAudioWindow first(&owner);
    WaveAudioWindow second(&owner);
    first.Open(Twelve.c_str());
    second.Open(Twelve.c_str());
    first.Open(Twelve.c_str()); // already open: nothing
    first.Close();
    // Opening again takes a new alias and does not return to mci0. It is mci2 and not mci3,
    // because the repeated Open above used up no number.
    first.Open(Twelve.c_str());
    second.Close();
    first.Close();
    EXPECT_EQ(Commands(), (Strings{"open " + Twelve + " type waveaudio alias mci0",
                                   "open " + Twelve + " type waveaudio alias mci1", "close mci0",
                                   "open " + Twelve + " type waveaudio alias mci2", "close mci1",
                                   "close mci2"}));
    // Closing keeps the file name, so it can still be read after the last Close.
    EXPECT_EQ(first.FileName(), Twelve);
    EXPECT_TRUE(presenter.shown.empty());
}

TEST_F(MediaWindowTest, TheAliasAfterMci32767IsMciMinus32768) {
    aliasCounter = 32767;
    WaveAudioWindow first(&owner);
    WaveAudioWindow second(&owner);
    first.Open(Twelve.c_str());
    second.Open(Twelve.c_str());
    EXPECT_EQ(first.Alias(), "mci32767");
    EXPECT_EQ(second.Alias(), "mci-32768");
    EXPECT_EQ(aliasCounter, -32767);
    EXPECT_EQ(sent.at(1).command, "open " + Twelve + " type waveaudio alias mci-32768");
    // The alias with the minus sign has to be accepted by the device as well, not just formatted.
    EXPECT_EQ(sent.at(1).result, 0u);
    first.Close();
    second.Close();
}

TEST_F(MediaWindowTest, StopAndCloseOnAWindowNeverOpenedSendNothing) {
    WaveAudioWindow window(&owner);
    EXPECT_TRUE(window.FileName().empty());
    EXPECT_TRUE(window.Alias().empty());
    EXPECT_FALSE(window.NotifyWindow());
    // With nothing open there is no alias to name in a command, so both calls must return without
    // sending.
    window.Stop();
    window.Close();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(window.IsOpen(), 0);
    EXPECT_EQ(window.IsPlaying(), 0);
}

TEST_F(MediaWindowTest, TheHiddenWindowIsASmallInvisibleChildOfTheParent) {
    WaveAudioWindow window(&owner);
    ASSERT_TRUE(window.m_hWnd);
    EXPECT_EQ(win::GetParent(window.m_hWnd), owner.m_hWnd);
    EXPECT_FALSE(win::IsWindowVisible(window.m_hWnd));
    EXPECT_EQ(win::GetWindowLong(window.m_hWnd, win::GWL_ID), 0);
    EXPECT_NE(win::GetWindowLong(window.m_hWnd, win::GWL_STYLE) & win::WS_CHILD, 0);
    win::RECT client;
    win::GetClientRect(window.m_hWnd, &client);
    EXPECT_EQ(client, (win::RECT{0, 0, 10, 10}));
    // The buffer starts with other text, so it is the returned length 0 that shows the caption to
    // be empty.
    char caption[8] = "x";
    EXPECT_EQ(win::GetWindowText(window.m_hWnd, caption, sizeof caption), 0);
    // The handle is kept outside the block because the object is gone by the time the last check
    // asks whether its window was destroyed with it.
    win::HWND hidden;
    {
        WaveAudioWindow gone(&owner);
        hidden = gone.m_hWnd;
        EXPECT_TRUE(win::IsWindow(hidden));
    }
    EXPECT_FALSE(win::IsWindow(hidden));
}

TEST_F(MediaWindowTest, PlayWithNotifyWindowZeroUsesTheMediaWindowForEveryLaterCommand) {
    WaveAudioWindow window(&owner);
    window.Open(Twelve.c_str());
    window.Play(win::HWND());
    // A null handle makes the window its own receiver, which is what lets it see the end of the
    // sound and close itself.
    EXPECT_EQ(window.NotifyWindow(), window.m_hWnd);
    EXPECT_EQ(window.IsPlaying(), 1);
    window.Stop();
    EXPECT_EQ(window.IsPlaying(), 0);
    EXPECT_EQ(window.IsOpen(), 1);
    window.Close();
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_FALSE(sent[0].callback); // before the first play there is no notify window
    // The notify window stays set after Play, so the later stop and close commands carry it too.
    for (size_t i = 1; i < sent.size(); ++i) {
        EXPECT_EQ(sent[i].callback, window.m_hWnd);
    }
    EXPECT_EQ(Commands(), (Strings{"open " + Twelve + " type waveaudio alias mci0",
                                   "play mci0 notify", "stop mci0", "close mci0"}));
}

TEST_F(MediaWindowTest, ACompletedPlaySendsStopThenCloseAndLeavesTheWindowClosed) {
    WaveAudioWindow window(&owner);
    window.Open(Twelve.c_str());
    window.Play(win::HWND());
    // Handles the posted messages, among them the completion, whose handler sends stop and close
    // before this call returns.
    RunUntilIdle();
    // The sound starts at tick 1000 and lasts 100 ticks.
    EXPECT_EQ(clock.Now(), 1100u);
    EXPECT_EQ(Commands(), (Strings{"open " + Twelve + " type waveaudio alias mci0",
                                   "play mci0 notify", "stop mci0", "close mci0"}));
    for (const win::mci::CommandRecord& record : sent) {
        EXPECT_EQ(record.result, 0u);
    }
    EXPECT_EQ(window.IsOpen(), 0);
    EXPECT_EQ(window.IsPlaying(), 0);
    EXPECT_TRUE(presenter.shown.empty());
    ASSERT_EQ(recorder.Log().size(), 1u);
    // The stop command goes out after the sound has ended by itself, so the log says Finished and
    // not Stopped.
    EXPECT_EQ(recorder.Log()[0].ending, win::audio::PlayedSound::Ending::Finished);
}

TEST_F(MediaWindowTest, APlayNotifyingAnotherWindowLeavesTheNotificationToIt) {
    WaveAudioWindow window(&owner);
    window.Open(Twelve.c_str());
    window.Play(owner.m_hWnd);
    EXPECT_EQ(window.NotifyWindow(), owner.m_hWnd);
    RunUntilIdle();
    // The owner's window got the notification and did nothing with it.
    EXPECT_EQ(Commands(),
              (Strings{"open " + Twelve + " type waveaudio alias mci0", "play mci0 notify"}));
    EXPECT_EQ(sent[1].callback, owner.m_hWnd);
    // Without the notification the window does not learn that the sound is over: it still counts
    // as playing and sends neither stop nor close until the caller closes it.
    EXPECT_EQ(window.IsPlaying(), 1);
    window.Close();
}

// A media window of its own kind, to show that the notification goes through the
// virtual slots.
class CountingWindow final : public WaveAudioWindow {
public:
    using WaveAudioWindow::WaveAudioWindow;
    // Notes the call before passing it on, so the list shows the order in which the handler made
    // its calls.
    void Stop() override {
        calls.push_back("Stop");
        WaveAudioWindow::Stop();
    }
    void Close() override {
        calls.push_back("Close");
        WaveAudioWindow::Close();
    }
    std::vector<std::string> calls;
};

TEST_F(MediaWindowTest, TheCompletionRunsTheDerivedStopAndClose) {
    CountingWindow window(&owner);
    window.Open(Twelve.c_str());
    window.Play(win::HWND());
    RunUntilIdle();
    // Each name appears once, so the base Close does not call the virtual Stop a second time after
    // a Stop.
    EXPECT_EQ(window.calls, (Strings{"Stop", "Close"}));
    EXPECT_EQ(window.IsOpen(), 0);
}

TEST_F(MediaWindowTest, AMissingFileShowsTheOpenBoxThenThePlayBoxAndNothingFollows) {
    const std::string missing = std::string(SoundFolder) + "99.WAV";
    WaveAudioWindow window(&owner);
    window.Open(missing.c_str());
    // The flag is set although the open command failed, so the following Play still sends its
    // command. It names an alias that no device has, which brings up the second box.
    EXPECT_EQ(window.IsOpen(), 1);
    window.Play(win::HWND());
    EXPECT_EQ(window.IsPlaying(), 1);
    RunUntilIdle();

    ASSERT_EQ(presenter.shown.size(), 2u);
    const std::string openCommand = "open " + missing + " type waveaudio alias mci0";
    // A box shows the command, a colon, a line break and then the error text.
    EXPECT_EQ(presenter.shown[0].text, openCommand + ":\n" + ErrorText(win::MCIERR_FILE_NOT_FOUND));
    EXPECT_EQ(presenter.shown[1].text,
              "play mci0 notify:\n" + ErrorText(win::MCIERR_INVALID_DEVICE_NAME));
    for (const win::MessageBoxRequest& box : presenter.shown) {
        EXPECT_EQ(box.caption, ModuleTitle());
        EXPECT_EQ(box.type, win::MB_OK | win::MB_ICONEXCLAMATION);
    }
    // No sound started, so no completion arrives and neither stop nor close is sent.
    EXPECT_EQ(Commands(), (Strings{openCommand, "play mci0 notify"}));
    EXPECT_EQ(sent[0].result, win::MCIERR_FILE_NOT_FOUND);
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(window.IsOpen(), 1);
    EXPECT_EQ(window.IsPlaying(), 1);
}

TEST_F(MediaWindowTest, SendCommandReturnsTheMciErrorCode) {
    WaveAudioWindow window(&owner);
    // No device was opened under this alias. Each failed command shows a box as well as returning
    // its code, so the two failures here give two boxes and the two good commands none.
    EXPECT_EQ(window.SendCommand("status nothing mode"), win::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(window.SendCommand("frobnicate"), win::MCIERR_UNRECOGNIZED_COMMAND);
    EXPECT_EQ(window.SendCommand(("open " + Twelve + " alias mine").c_str()), 0u);
    EXPECT_EQ(window.SendCommand("close mine"), 0u);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[1].text,
              "frobnicate:\n" + ErrorText(win::MCIERR_UNRECOGNIZED_COMMAND));
}

TEST_F(MediaWindowTest, AnyOtherNotificationIsFatal) {
    for (win::WPARAM outcome :
         {win::MCI_NOTIFY_SUPERSEDED, win::MCI_NOTIFY_ABORTED, win::MCI_NOTIFY_FAILURE}) {
        SCOPED_TRACE(outcome);
        // The list is emptied in each round because the check below expects exactly one box.
        presenter.shown.clear();
        auto window = std::make_unique<WaveAudioWindow>(&owner);
        window->Open(Twelve.c_str());
        // Posting the message by hand brings each outcome to the handler without having to provoke
        // it with a real sound.
        ASSERT_TRUE(win::PostMessage(window->m_hWnd, win::MM_MCINOTIFY, outcome, 1));
        // A fatal error surfaces here as an exception, so the test can go on and look at the box.
        EXPECT_THROW(RunUntilIdle(), qvn::test::AbnormalEnd);
        ASSERT_EQ(presenter.shown.size(), 1u);
        EXPECT_EQ(presenter.shown[0].text, "MCI ERROR. " + std::to_string(outcome) + ".");
        EXPECT_EQ(presenter.shown[0].caption, "Fatal");
        // The exception left the window open, so it is closed here before the next round.
        window->Close();
    }
}

TEST_F(MediaWindowTest, AWindowThatCannotBeMadeIsFatal) {
    // This window object was never created, so it has no handle to act as a parent; a null parent
    // must end the same way. The error is raised inside the constructor, so no media window object
    // comes to exist.
    win::CWnd noWindow;
    EXPECT_THROW(WaveAudioWindow window(&noWindow), qvn::test::AbnormalEnd);
    EXPECT_THROW(WaveAudioWindow window(nullptr), qvn::test::AbnormalEnd);
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].text, "Can't create a media window.");
    EXPECT_EQ(presenter.shown[0].caption, "Fatal");
}

} // namespace
