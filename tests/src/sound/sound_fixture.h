// What the sound tests run in: a drive C with the browser's sound folder and two sound
// files written by the test, the virtual clock, the recording audio device, a recording
// message box presenter, a fatal stop that throws instead of ending the process, a log
// of every MCI command, and a top-level window to own the media windows.
#pragma once

#include "platform/afx/afxwin.h"
#include "platform/backends/recording_audio.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/termination.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/reset.h"
#include "src/sound/media_window.h"
#include "tests/platform/kernel/scratch_folder.h"
#include "tests/platform/mmsystem/wave_builder.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace qvn::test {

// Thrown by the fatal stop, so that a test can watch the process "end".
struct AbnormalEnd {};

// 800 frames at 8000 Hz: each sound lasts 100 ms.
constexpr const char* SoundFolder = "C:\\NETSCAPE\\PLUGINS\\QVN_WAV\\";

class SoundTest : public ::testing::Test {
protected:
    void SetUp() override {
        scratch.Write("c/Netscape/Plugins/qvn_wav/12.WAV", RampWave(800, 8000));
        scratch.Write("c/Netscape/Plugins/qvn_wav/-1.WAV", RampWave(400, 8000));
        win::dos::ClearDriveRoots();
        win::dos::SetCurrentDrive('C');
        win::dos::SetDriveRoot('C', scratch.Path() / "c");
        previousClock = win::SetClock(&clock);
        previousDevice = win::mci::SetAudioDevice(&recorder);
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        previousObserver = win::mci::SetCommandObserver(
            [this](const win::mci::CommandRecord& record) { sent.push_back(record); });
        previousTermination = win::SetAbnormalTerminationHandler([]() { throw AbnormalEnd{}; });
        aliasCounter = 0;
        ASSERT_TRUE(
            owner.Create("BUTTON", "", win::WS_POPUP, win::RECT{0, 0, 100, 100}, nullptr, 0));
    }
    void TearDown() override {
        win::mci::CloseAllDevices();
        win::ResetWindowSystem();
        win::SetAbnormalTerminationHandler(previousTermination);
        win::mci::SetCommandObserver(previousObserver);
        win::SetMessageBoxPresenter(previousPresenter);
        win::mci::SetAudioDevice(previousDevice);
        win::SetClock(previousClock);
        win::dos::ClearDriveRoots();
    }

    // The commands sent so far, as text.
    std::vector<std::string> Commands() const {
        std::vector<std::string> texts;
        for (const win::mci::CommandRecord& record : sent) {
            texts.push_back(record.command);
        }
        return texts;
    }
    // Dispatches messages until nothing is left to wait for: on the virtual clock, every
    // sound that plays has ended by then.
    void RunUntilIdle() {
        win::MSG message;
        while (win::GetMessage(&message, win::HWND(), 0, 0)) {
            win::TranslateMessage(&message);
            win::DispatchMessage(&message);
        }
    }
    static std::string ErrorText(win::MCIERROR error) {
        char text[128];
        win::mciGetErrorString(error, text, sizeof text);
        return text;
    }

    ScratchFolder scratch;
    win::VirtualClock clock{1000};
    win::audio::RecordingAudioDevice recorder;
    win::RecordingPresenter presenter;
    std::vector<win::mci::CommandRecord> sent;
    win::CWnd owner;

private:
    win::Clock* previousClock = nullptr;
    win::audio::AudioDevice* previousDevice = nullptr;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::mci::CommandObserver previousObserver;
    win::AbnormalTerminationHandler previousTermination;
};

} // namespace qvn::test
