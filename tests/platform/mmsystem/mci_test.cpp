/*
 * Drives the MCI command-string interface end to end: tests send text such as "play a notify" and
 * check the error code, the return string, the notifications posted and the sounds started. Sound
 * and time are both simulated: a recording device logs the frames and ticks of what it plays, and
 * a virtual clock moves on by exact amounts, so end times can be compared to the millisecond. The
 * fixture installs its clock, device and poster through free functions and puts the former ones
 * back afterwards. A test that swaps in a device of its own has to restore the recorder before it
 * returns.
 */
#include "platform/backends/recording_audio.h"
#include "platform/kernel/dos_path.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/mmsystem/mmsystem.h"
#include "platform/user/clock.h"
#include "platform/user/reset.h"
#include "platform/user/user.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/platform/mmsystem/wave_builder.h"

#include <array>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using win::mciSendString;
using win::audio::PlayedSound;

// The defaulted equality lets a whole vector of these be compared at once, which checks the number
// and the order of notifications as well as their contents.
struct Notification {
    win::HWND window;
    win::WPARAM outcome;
    win::MCIDEVICEID device;
    friend bool operator==(const Notification&, const Notification&) = default;
};

// GoogleTest finds this by argument-dependent lookup, so a failed comparison prints the three
// fields instead of raw bytes.
void PrintTo(const Notification& n, std::ostream* out) {
    *out << "{window " << n.window.value << ", outcome " << n.outcome << ", device " << n.device
         << "}";
}

// Two different handles let a test tell whose callback is notified: the one given with the play,
// or the one given with the command that interrupts it. The fixture's poster only records them, so
// no real window has to exist.
const win::HWND kFirstWindow(11);
const win::HWND kSecondWindow(22);

class MciTest : public ::testing::Test {
protected:
    // Files go to disk in mixed case while the commands mostly spell them in capitals, so nearly
    // every open also relies on a lookup that ignores case.
    void SetUp() override {
        // 800 frames at 8000 Hz: 100 ms; 441 frames at 44100 Hz: 10 ms.
        scratch.Write("c/Sounds/Ramp.wav", qvn::test::RampWave(800, 8000));
        scratch.Write("c/Sounds/short.WAV", qvn::test::RampWave(441, 44100));
        // The RIFF and WAVE marks are there but no usable chunks follow, so the file is found and
        // read and then fails to decode.
        scratch.Write("c/Sounds/bad.wav", "RIFF....WAVEnothing useful");
        // 80 frames at 8000 Hz last 10 ms. The space in the folder name forces the open command to
        // quote the path.
        scratch.Write("c/My Sounds/Spaced.wav", qvn::test::RampWave(80, 8000));
        // Clearing first leaves C as the only mapped drive, which the D: case in the error table
        // depends on.
        win::dos::ClearDriveRoots();
        win::dos::SetCurrentDrive('C');
        win::dos::SetDriveRoot('C', scratch.Path() / "c");
        previousClock = win::SetClock(&clock);
        previousDevice = win::mci::SetAudioDevice(&recorder);
        // The lambda captures the fixture, so it must not stay installed after the fixture is
        // gone; TearDown puts the former poster back.
        previousPoster = win::mci::SetNotificationPoster(
            [this](win::HWND window, win::WPARAM outcome, win::MCIDEVICEID device) {
                posted.push_back({window, outcome, device});
            });
    }
    void TearDown() override {
        // Devices are closed first, while the fixture's recorder, clock and poster are still
        // installed, so that stopping a sound that still plays does not reach the restored ones.
        win::mci::CloseAllDevices();
        win::mci::SetNotificationPoster(previousPoster);
        win::mci::SetAudioDevice(previousDevice);
        win::SetClock(previousClock);
        win::dos::ClearDriveRoots();
    }

    // Sends the command and gives back its result code and return string.
    std::pair<win::MCIERROR, std::string> Send(const std::string& command,
                                               win::HWND callback = kFirstWindow) {
        // The '#' fill makes an empty result meaningful: when a test sees "", the service wrote
        // the terminator itself and the buffer did not merely happen to start with zero.
        std::array<char, 128> buffer;
        buffer.fill('#');
        win::MCIERROR error = mciSendString(command.c_str(), buffer.data(), 128, callback);
        return {error, std::string(buffer.data())};
    }
    // For commands whose return string does not matter. The callback is passed with every command,
    // but a notification goes to it only if the command says notify.
    win::MCIERROR Error(const std::string& command, win::HWND callback = kFirstWindow) {
        return Send(command, callback).first;
    }
    // Moves the clock on and lets finished sounds notify, as the message queue does.
    void Pass(win::DWORD milliseconds) {
        // The clock has to move before the poll, since the poll looks for sounds whose end has
        // been reached by the present tick. The whole step is taken at once, so tests split it,
        // such as 99 and then 1, to pin down an exact end.
        clock.Advance(milliseconds);
        win::mci::PollCompletions();
    }

    qvn::test::ScratchFolder scratch;
    // Starting away from zero keeps absolute ticks and elapsed times apart: a 100 ms sound played
    // at once is due at 5100, not at 100.
    win::VirtualClock clock{5000};
    win::audio::RecordingAudioDevice recorder;
    // Filled by the poster lambda in the order of delivery. It stays empty in a test that installs
    // another poster.
    std::vector<Notification> posted;

    // What was installed before SetUp, kept so that TearDown can hand it back.
    win::Clock* previousClock = nullptr;
    win::audio::AudioDevice* previousDevice = nullptr;
    win::mci::NotificationPoster previousPoster;
};

TEST_F(MciTest, PlayWithNotifyReportsSuccessWhenTheSoundEndsOnTheClock) {
    auto [error, returned] = Send("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias mci0");
    ASSERT_EQ(error, 0u);
    // A successful open returns the new device's number as text; the same number comes back in the
    // notification as its device.
    EXPECT_EQ(returned, "1");
    EXPECT_EQ(Send("play mci0 notify"), std::make_pair(0u, std::string()));
    EXPECT_EQ(Send("status mci0 mode").second, "playing");

    win::DWORD due = 0;
    // The due tick is the start plus the length: 5000 + 800 frames / 8 per ms = 5100.
    ASSERT_TRUE(win::mci::NextCompletionDue(&due));
    EXPECT_EQ(due, 5100u);
    // One millisecond short of the end, the position is 99 and nothing has been posted yet.
    Pass(99);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(Send("status mci0 position").second, "99");
    Pass(1);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}}));
    // Once the sound has ended and been reported, no completion is left to wait for, and the
    // output value is not to be used.
    EXPECT_FALSE(win::mci::NextCompletionDue(&due));
    EXPECT_EQ(Send("status mci0 mode").second, "stopped");
    EXPECT_EQ(Send("status mci0 position").second, "100");

    const auto& log = recorder.Log();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].ending, PlayedSound::Ending::Finished);
    EXPECT_EQ(log[0].startTick, 5000u);
    EXPECT_EQ(log[0].endTick, 5100u);
    EXPECT_EQ(log[0].fromFrame, 0u);
    // The end frame is exclusive: 0 to 800 is the whole wave.
    EXPECT_EQ(log[0].toFrame, 800u);
    // The source carries the name as it is on disk, not the capitals of the command.
    EXPECT_EQ(log[0].wave->source, (scratch.Path() / "c/Sounds/Ramp.wav").string());
    EXPECT_EQ(log[0].wave->samples.front(), 1);

    EXPECT_EQ(Error("close mci0"), 0u);
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
    // Closing after the sound has finished adds no second notification, because the pending one
    // was used up at 5100.
    EXPECT_EQ(posted.size(), 1u);
}

TEST_F(MciTest, StopAbortsThePendingNotifyAndKeepsThePosition) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    ASSERT_EQ(Error("play a notify", kFirstWindow), 0u);
    Pass(40);
    // The stop comes with the second window, yet the abort goes to the first: a pending
    // notification belongs to the window given with its play.
    ASSERT_EQ(Error("stop a", kSecondWindow), 0u);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_ABORTED, 1}}));
    EXPECT_EQ(Send("status a position").second, "40");
    // This runs well past the original end of 5100 and shows that the stopped sound does not
    // report success later.
    Pass(500);
    EXPECT_EQ(posted.size(), 1u);

    // A later play carries on from there and ends 60 ms later.
    ASSERT_EQ(Error("play a notify", kSecondWindow), 0u);
    Pass(59);
    EXPECT_EQ(posted.size(), 1u);
    Pass(1);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], (Notification{kSecondWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}));

    const auto& log = recorder.Log();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].ending, PlayedSound::Ending::Stopped);
    // 40 ms at 8 frames per ms is frame 320, where the next play starts. It begins at tick 5040 +
    // 500 = 5540, and the remaining 480 frames take 60 ms, up to 5600.
    EXPECT_EQ(log[0].toFrame, 320u);
    EXPECT_EQ(log[0].endTick, 5040u);
    EXPECT_EQ(log[1].fromFrame, 320u);
    EXPECT_EQ(log[1].startTick, 5540u);
    EXPECT_EQ(log[1].endTick, 5600u);

    // At the end, play has nothing left: it succeeds at once without a new voice.
    ASSERT_EQ(Error("play a notify", kFirstWindow), 0u);
    EXPECT_EQ(posted.back(), (Notification{kFirstWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}));
    EXPECT_EQ(recorder.Log().size(), 2u);
}

TEST_F(MciTest, ALaterPlaySupersedesOrAbortsThePendingNotify) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    ASSERT_EQ(Error("play a notify", kFirstWindow), 0u);
    Pass(30);
    // Which outcome the first window gets depends on the second play: with notify the old request
    // is superseded by the new one, without notify it is aborted. Either way the sound keeps its
    // original end, here 30 + 70 ms after the start.
    ASSERT_EQ(Error("play a notify", kSecondWindow), 0u);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_SUPERSEDED, 1}}));
    // The sound goes on; it is not started again.
    EXPECT_EQ(recorder.Log().size(), 1u);
    Pass(70);
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[1], (Notification{kSecondWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}));

    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias b"), 0u);
    ASSERT_EQ(Error("play b notify", kFirstWindow), 0u);
    ASSERT_EQ(Error("play b", kSecondWindow), 0u);
    EXPECT_EQ(posted.back(), (Notification{kFirstWindow, win::MCI_NOTIFY_ABORTED, 2}));
    // The play without notify took the request away, so b runs out silently and the count stays at
    // three: superseded, successful, aborted.
    Pass(200);
    EXPECT_EQ(posted.size(), 3u);
}

TEST_F(MciTest, CloseAbortsThePendingNotifyAndFreesTheName) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    ASSERT_EQ(Error("play a notify"), 0u);
    Pass(10);
    // Two notifications result, in this order: the abort of the play, to its window, and then the
    // success of the close itself, to the window that asked for it.
    ASSERT_EQ(Error("close a notify", kSecondWindow), 0u);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_ABORTED, 1},
                                                 {kSecondWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}}));
    EXPECT_EQ(recorder.Log()[0].ending, PlayedSound::Ending::Stopped);
    EXPECT_EQ(Error("play a"), win::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
}

TEST_F(MciTest, MissingFilesAndUnknownAliasesAreErrorsAndNotifyNothing) {
    // A failed open must leave nothing behind: the alias stays unknown to later commands and the
    // device count stays at zero.
    EXPECT_EQ(Error("open C:\\SOUNDS\\NONE.WAV type waveaudio alias mci0"),
              win::MCIERR_FILE_NOT_FOUND);
    EXPECT_EQ(Error("play mci0 notify"), win::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Error("stop mci0"), win::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(Error("close mci0"), win::MCIERR_INVALID_DEVICE_NAME);
    Pass(1000);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(recorder.Log().empty());
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
}

// One row of the error table: a command and the code it has to give.
struct ErrorCase {
    const char* command;
    win::MCIERROR error;
};

TEST_F(MciTest, MalformedAndUnsupportedCommandsGiveTheirErrors) {
    // Rows that name taken need an open device, so that their error comes from the flag or keyword
    // under test and not from an unknown name.
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias taken"), 0u);
    // Each row breaks one rule. Some look alike but differ in stage: BAD.WAV is found but does not
    // decode, a folder is found but cannot be read as a file, and a path through RAMP.WAV as if it
    // were a folder is not found. TAKEN collides with taken because aliases ignore case. The path
    // with ".." would reach a real file if it could climb above the drive's root, since the root
    // is the folder c.
    const ErrorCase cases[] = {
        {"", win::MCIERR_MISSING_COMMAND_STRING},
        {" \t ", win::MCIERR_MISSING_COMMAND_STRING},
        {"dance taken", win::MCIERR_UNRECOGNIZED_COMMAND},
        {"seek taken to start", win::MCIERR_UNSUPPORTED_FUNCTION},
        {"open", win::MCIERR_MISSING_DEVICE_NAME},
        {"play", win::MCIERR_MISSING_DEVICE_NAME},
        {"play nosuch", win::MCIERR_INVALID_DEVICE_NAME},
        {"play taken from 0", win::MCIERR_UNRECOGNIZED_KEYWORD},
        {"play taken notify notify", win::MCIERR_DUPLICATE_FLAGS},
        {"play all", win::MCIERR_CANNOT_USE_ALL},
        {"status all mode", win::MCIERR_CANNOT_USE_ALL},
        {"status taken", win::MCIERR_MISSING_PARAMETER},
        {"status taken mode length", win::MCIERR_FLAGS_NOT_COMPATIBLE},
        {"status taken volume", win::MCIERR_UNRECOGNIZED_KEYWORD},
        {"open C:\\SOUNDS\\RAMP.WAV type waveaudio alias TAKEN", win::MCIERR_DUPLICATE_ALIAS},
        {"open C:\\SOUNDS\\RAMP.WAV type waveaudio alias all", win::MCIERR_CANNOT_USE_ALL},
        {"open all", win::MCIERR_CANNOT_USE_ALL},
        {"open C:\\SOUNDS\\RAMP.WAV type cdaudio alias b", win::MCIERR_DEVICE_NOT_INSTALLED},
        {"open C:\\SOUNDS\\RAMP.WAV type juke alias b", win::MCIERR_INVALID_DEVICE_NAME},
        {"open sequencer!C:\\SOUNDS\\RAMP.WAV alias b", win::MCIERR_DEVICE_NOT_INSTALLED},
        {"open waveaudio!C:\\SOUNDS\\RAMP.WAV type waveaudio", win::MCIERR_FLAGS_NOT_COMPATIBLE},
        {"open waveaudio!", win::MCIERR_FILENAME_REQUIRED},
        {"open waveaudio alias b", win::MCIERR_FILENAME_REQUIRED},
        {"open new type waveaudio alias b", win::MCIERR_UNSUPPORTED_FUNCTION},
        {"open C:\\SOUNDS\\RAMP.TXT alias b", win::MCIERR_EXTENSION_NOT_FOUND},
        {"open C:\\SOUNDS\\RAMP alias b", win::MCIERR_EXTENSION_NOT_FOUND},
        {"open \"C:\\SOUNDS\\RAMP.WAV alias b", win::MCIERR_NO_CLOSING_QUOTE},
        {"open C:\\SOUNDS\\RAMP.WAV type waveaudio alias", win::MCIERR_MISSING_STRING_ARGUMENT},
        {"open C:\\SOUNDS\\RAMP.WAV alias b alias c", win::MCIERR_DUPLICATE_FLAGS},
        {"open C:\\SOUNDS\\RAMP.WAV alias b loudly", win::MCIERR_UNRECOGNIZED_KEYWORD},
        {"open C:\\SOUNDS\\BAD.WAV type waveaudio alias b", win::MCIERR_INVALID_FILE},
        {"open C:\\SOUNDS type waveaudio alias b", win::MCIERR_FILE_READ},
        {"open C:\\..\\c\\SOUNDS\\RAMP.WAV type waveaudio alias b", win::MCIERR_FILE_NOT_FOUND},
        {"open D:\\SOUNDS\\RAMP.WAV type waveaudio alias b", win::MCIERR_FILE_NOT_FOUND},
        {"open C:\\SOUNDS\\RAMP.WAV\\X.WAV type waveaudio alias b", win::MCIERR_FILE_NOT_FOUND},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.command);
        auto [error, returned] = Send(c.command);
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(returned, "");
        // Still one device after each row: a failing open added none, and no failing command
        // closed the one that was there.
        EXPECT_EQ(win::mci::OpenDeviceCount(), 1u);
    }
    EXPECT_EQ(mciSendString(nullptr, nullptr, 0, kFirstWindow), win::MCIERR_MISSING_COMMAND_STRING);
    EXPECT_TRUE(posted.empty());
    EXPECT_TRUE(recorder.Log().empty());
}

TEST_F(MciTest, DevicesAreNamedByAliasOrElementWithoutRegardToCase) {
    // Without an alias the element's path becomes the device's name, and without a type the .WAV
    // extension selects waveaudio. Later commands address the device by that path in another case.
    EXPECT_EQ(Send("OPEN C:\\SOUNDS\\RAMP.WAV").second, "1");
    EXPECT_EQ(Error("status c:\\sounds\\ramp.wav mode"), 0u);
    EXPECT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV"), win::MCIERR_DEVICE_OPEN);
    // The "waveaudio!" prefix gives the type in place of a type clause; giving both is an error in
    // the table above.
    EXPECT_EQ(Send("open waveaudio!C:\\Sounds\\Short.wav alias Second").second, "2");
    EXPECT_EQ(Send("open \"C:\\MY SOUNDS\\SPACED.WAV\" type WaveAudio alias \"third one\"").second,
              "3");
    // Lengths are in milliseconds: 441 frames at 44100 Hz and 80 frames at 8000 Hz both give 10.
    EXPECT_EQ(Send("Status SECOND Length").second, "10");
    EXPECT_EQ(Send("status \"THIRD ONE\" length").second, "10");
    EXPECT_EQ(Send("status c:\\sounds\\ramp.wav length").second, "100");

    // Numbers are reused lowest first.
    ASSERT_EQ(Error("close second"), 0u);
    // Closing second freed number 2 while 1 and 3 stay in use, so the new device gets 2 although
    // it was opened last.
    EXPECT_EQ(Send("open C:\\SOUNDS\\SHORT.WAV alias fourth").second, "2");
    EXPECT_EQ(win::mci::OpenDeviceCount(), 3u);

    ASSERT_EQ(Error("play fourth notify"), 0u);
    ASSERT_EQ(Error("play \"third one\" notify", kSecondWindow), 0u);
    // Device 3 was opened before the reused 2, so its abort comes first. Device 1 was not playing
    // and reports nothing. The success of the command itself comes last and carries 0xFFFF, as it
    // stands for no single device.
    ASSERT_EQ(Error("close all notify", kSecondWindow), 0u);
    // Devices are closed in the order they were opened.
    EXPECT_EQ(posted,
              (std::vector<Notification>{{kSecondWindow, win::MCI_NOTIFY_ABORTED, 3},
                                         {kFirstWindow, win::MCI_NOTIFY_ABORTED, 2},
                                         {kSecondWindow, win::MCI_NOTIFY_SUCCESSFUL, 0xFFFF}}));
    EXPECT_EQ(win::mci::OpenDeviceCount(), 0u);
}

TEST_F(MciTest, TheReturnStringIsCutToItsLengthAndNotificationsNeedAWindow) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    std::array<char, 8> buffer;
    buffer.fill('#');
    // The length counts the terminator: 4 leaves three characters of "stopped" plus a zero, and
    // the byte after them must keep its '#'. With length 1 only the terminator fits, and a null
    // buffer with length 0 is accepted. Cutting the text is not an error.
    EXPECT_EQ(mciSendString("status a mode", buffer.data(), 4, kFirstWindow), 0u);
    EXPECT_STREQ(buffer.data(), "sto");
    EXPECT_EQ(buffer[4], '#');
    EXPECT_EQ(mciSendString("status a mode", buffer.data(), 1, kFirstWindow), 0u);
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_EQ(mciSendString("status a mode", nullptr, 0, kFirstWindow), 0u);

    // A null window does not make play fail; the sound runs its 100 ms and its end is simply not
    // posted.
    ASSERT_EQ(Error("play a notify", win::HWND()), 0u);
    Pass(100);
    EXPECT_EQ(Send("status a mode").second, "stopped");
    EXPECT_TRUE(posted.empty());
    // Commands that finish at once can notify too: the success is posted during the call, without
    // a poll.
    ASSERT_EQ(Error("status a ready notify", kSecondWindow), 0u);
    EXPECT_EQ(posted, (std::vector<Notification>{{kSecondWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}}));
}

TEST_F(MciTest, TheObserverSeesEveryCommandWithItsCallbackAndResult) {
    std::vector<win::mci::CommandRecord> seen;
    // The observer writes to a local vector, so the former one must be restored before the test
    // returns. The close sent after that leaves the count at three.
    win::mci::CommandObserver previous = win::mci::SetCommandObserver(
        [&](const win::mci::CommandRecord& record) { seen.push_back(record); });
    // Two bytes hold "1" whole but cut "stopped" to one character. The record must still carry the
    // full text, as it is taken apart from the caller's buffer.
    std::array<char, 2> small;
    mciSendString("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a", small.data(), 2,
                  kFirstWindow);
    mciSendString("status a mode", small.data(), 2, kSecondWindow);
    mciSendString("play b", small.data(), 2, kFirstWindow);
    win::mci::SetCommandObserver(previous);
    mciSendString("close a", nullptr, 0, kFirstWindow);

    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].command, "open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a");
    EXPECT_EQ(seen[0].callback, kFirstWindow);
    EXPECT_EQ(seen[0].result, 0u);
    EXPECT_EQ(seen[0].returned, "1");
    EXPECT_EQ(seen[1].callback, kSecondWindow);
    EXPECT_EQ(seen[1].returned, "stopped");
    // Failed commands are recorded as well, with their code and an empty string.
    EXPECT_EQ(seen[2].result, win::MCIERR_INVALID_DEVICE_NAME);
    EXPECT_EQ(seen[2].returned, "");
}

TEST_F(MciTest, PlayWithWaitReturnsWhenTheSoundHasEnded) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    // There is no call to Pass here: the wait itself moves the virtual clock from 5000 to 5100,
    // and the notification has been posted by the time the command returns.
    ASSERT_EQ(Error("play a notify wait"), 0u);
    EXPECT_EQ(clock.Now(), 5100u);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}}));
    EXPECT_EQ(recorder.Log()[0].ending, PlayedSound::Ending::Finished);
}

TEST_F(MciTest, SoundsCarryOnWhenAnotherAudioDeviceIsInstalled) {
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    ASSERT_EQ(Error("play a notify"), 0u);
    Pass(25);
    win::audio::RecordingAudioDevice second;
    // Installing a device moves a playing sound over: the old voice stops at frame 200, which is
    // 25 ms at 8 frames per ms, and the new one starts there at the same tick. The end stays at
    // 5100, so 75 ms remain, tested as 74 and 1.
    win::mci::SetAudioDevice(&second);
    EXPECT_EQ(recorder.Log()[0].ending, PlayedSound::Ending::Stopped);
    EXPECT_EQ(recorder.Log()[0].toFrame, 200u);
    ASSERT_EQ(second.Log().size(), 1u);
    EXPECT_EQ(second.Log()[0].fromFrame, 200u);
    EXPECT_EQ(second.Log()[0].startTick, 5025u);
    Pass(74);
    EXPECT_TRUE(posted.empty());
    Pass(1);
    EXPECT_EQ(posted, (std::vector<Notification>{{kFirstWindow, win::MCI_NOTIFY_SUCCESSFUL, 1}}));
    // The local device is destroyed before TearDown runs, so the recorder has to be back in place
    // by now.
    win::mci::SetAudioDevice(&recorder);
}

// Through the thread's message queue: with nothing else to wait for, GetMessage moves the
// virtual clock on to the end of the sound and finds the notification there.
TEST_F(MciTest, TheMessageQueueDeliversTheNotificationWhenTheClockPassesTheEnd) {
    // An empty poster sends notifications to the message queue instead of the posted vector.
    win::mci::SetNotificationPoster({});
    // A real window is needed here, because the second half checks that destroying it makes its
    // notification disappear.
    win::HWND target = win::CreateWindow("BUTTON", "", win::WS_POPUP, 0, 0, 10, 10, win::HWND(),
                                         win::HMENU(), win::HINSTANCE(), nullptr);
    ASSERT_TRUE(target);
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a", target), 0u);
    ASSERT_EQ(Error("play a notify", target), 0u);
    win::MSG message;
    ASSERT_TRUE(win::GetMessage(&message, win::HWND(), 0, 0));
    EXPECT_EQ(message.hwnd, target);
    EXPECT_EQ(message.message, win::MM_MCINOTIFY);
    EXPECT_EQ(message.wParam, win::MCI_NOTIFY_SUCCESSFUL);
    // The device number travels in lParam and the outcome in wParam.
    EXPECT_EQ(message.lParam, 1);
    EXPECT_EQ(clock.Now(), 5100u);

    // For a window that is gone the notification is dropped, and the loop, with nothing
    // left to wait for, ends once the sound has.
    ASSERT_EQ(Error("close a"), 0u);
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias b", target), 0u);
    ASSERT_EQ(Error("play b notify", target), 0u);
    win::DestroyWindow(target);
    // The second sound starts at 5100 and ends at 5200. The loop still waits for that end although
    // nobody can be told of it, and then returns false with WM_QUIT.
    EXPECT_FALSE(win::GetMessage(&message, win::HWND(), 0, 0));
    EXPECT_EQ(message.message, win::WM_QUIT);
    EXPECT_EQ(clock.Now(), 5200u);
    EXPECT_EQ(recorder.Log().back().ending, PlayedSound::Ending::Finished);
    // The window and the quit belong to the window system, which the fixture's TearDown does not
    // touch.
    win::ResetWindowSystem();
}

// An output that cannot play anything, like a machine without sound.
class RefusingDevice final : public win::audio::AudioDevice {
public:
    win::audio::VoiceId Start(std::shared_ptr<const win::audio::Wave>, size_t) override {
        // A voice id of 0 means that the sound was not started; play turns it into an error.
        return 0;
    }
    size_t Stop(win::audio::VoiceId) override { return 0; }
    bool HasEnded(win::audio::VoiceId) override { return true; }
};

TEST_F(MciTest, AnOutputThatRefusesTheSoundMakesPlayFail) {
    RefusingDevice refusing;
    win::mci::SetAudioDevice(&refusing);
    ASSERT_EQ(Error("open C:\\SOUNDS\\RAMP.WAV type waveaudio alias a"), 0u);
    // The refusal comes back from the command itself, so no notification follows, and the device
    // stays open in the stopped mode.
    EXPECT_EQ(Error("play a notify"), win::MCIERR_WAVE_OUTPUTSUNSUITABLE);
    Pass(1000);
    EXPECT_TRUE(posted.empty());
    EXPECT_EQ(Send("status a mode").second, "stopped");
    // As with any local device, the recorder must return before this one goes out of scope, since
    // a is still open.
    win::mci::SetAudioDevice(&recorder);
}

// Needs no fixture, as looking up a text involves neither a device nor the clock.
TEST(MciErrors, EveryCodeHasItsOwnTextCutToTheBuffer) {
    std::vector<std::string> texts;
    for (win::MCIERROR code : {win::MCIERR_FILE_NOT_FOUND, win::MCIERR_INVALID_DEVICE_NAME,
                               win::MCIERR_DUPLICATE_ALIAS, win::MCIERR_UNRECOGNIZED_COMMAND,
                               win::MCIERR_UNRECOGNIZED_KEYWORD, win::MCIERR_INVALID_FILE,
                               win::MCIERR_CANNOT_USE_ALL, win::MCIERR_WAVE_OUTPUTSUNSUITABLE}) {
        std::array<char, 128> buffer;
        EXPECT_TRUE(win::mciGetErrorString(code, buffer.data(), 128));
        std::string text = buffer.data();
        EXPECT_GT(text.size(), 10u);
        // Comparing with the texts gathered so far covers each pair of codes once.
        for (const std::string& other : texts) {
            EXPECT_NE(text, other);
        }
        texts.push_back(text);

        std::array<char, 6> small;
        // Six bytes hold five characters and the terminator. The check above that texts are longer
        // than 10 characters makes sure that something is really cut.
        EXPECT_TRUE(win::mciGetErrorString(code, small.data(), 6));
        EXPECT_EQ(std::string(small.data()), text.substr(0, 5));
    }
    std::array<char, 16> buffer;
    buffer.fill('#');
    // An unknown code returns false but still empties the buffer, so the '#' fill must be gone.
    EXPECT_FALSE(win::mciGetErrorString(12345, buffer.data(), 16));
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_TRUE(win::mciGetErrorString(0, buffer.data(), 16));
    EXPECT_TRUE(win::mciGetErrorString(win::MCIERR_FILE_NOT_FOUND, nullptr, 0));
}

} // namespace
