// The world an Animation needs, for tests, benchmarks and the fuzzer: a virtual clock, a
// message box presenter that records every box, a headless display, a movie window of the
// chosen size, a drive C in a fresh temporary folder holding the Windows directory (with
// or without the browser's INI entries), and a recording audio device that logs every MCI
// command.
#pragma once

#include "platform/afx/afxwin.h"
#include "platform/backends/headless_display.h"
#include "platform/backends/recording_audio.h"
#include "platform/kernel/dos_path.h"
#include "platform/kernel/profile.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/reset.h"
#include "platform/windows.h"
#include "src/player/animation.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace testing_player {

inline constexpr const char* MovieWindowClass = "QvnPlayerTestWindow";
inline constexpr const char* MemoryMessage =
    "Not enough memory to run this animation. Quit and increase Netscape's memory.";

class PlayerEnvironment {
public:
    // Called with every message of the movie window before its default processing: a test
    // makes it act as the movie window's handlers do (advance on timer ticks, repaint, or
    // feed data on a posted message).
    static inline std::function<void(win::UINT, win::WPARAM, win::LPARAM)> onMessage;

    // The movie window's rectangle on the screen.
    explicit PlayerEnvironment(win::RECT windowRect = {100, 50, 740, 530}) {
        previousClock = win::SetClock(&clock);
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        previousDisplay = win::SetDisplayBackend(&display);
        previousAudio = win::mci::SetAudioDevice(&audio);
        previousObserver = win::mci::SetCommandObserver(
            [this](const win::mci::CommandRecord& record) { commands.push_back(record.command); });

        static std::atomic<int> serial{0};
        root = std::filesystem::temp_directory_path() /
               ("qvn-player-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
        // A folder of the same name left by an earlier process that had this process's
        // number (one that ended without its destructors) would lend its files.
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
        std::filesystem::create_directories(root / "WINDOWS");
        win::dos::SetDriveRoot('C', root);
        win::SetWindowsDirectory("C:\\WINDOWS");

        static bool registered = false;
        if (!registered) {
            win::WNDCLASS windowClass;
            windowClass.lpfnWndProc = MovieProcedure;
            windowClass.lpszClassName = MovieWindowClass;
            registered = win::RegisterClass(&windowClass) != 0;
        }
        win::HWND handle = win::CreateWindow(
            MovieWindowClass, "movie", win::WS_VISIBLE, windowRect.left, windowRect.top,
            windowRect.right - windowRect.left, windowRect.bottom - windowRect.top, nullptr,
            nullptr, nullptr, nullptr);
        window.Attach(handle);
    }

    ~PlayerEnvironment() {
        onMessage = nullptr;
        window.Detach();
        win::mci::CloseAllDevices();
        win::ResetWindowSystem();
        win::mci::SetCommandObserver(previousObserver);
        win::mci::SetAudioDevice(previousAudio);
        win::SetDisplayBackend(previousDisplay);
        win::SetMessageBoxPresenter(previousPresenter);
        win::SetClock(previousClock);
        win::dos::SetDriveRoot('C', {});
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    PlayerEnvironment(const PlayerEnvironment&) = delete;
    PlayerEnvironment& operator=(const PlayerEnvironment&) = delete;

    // WIN.INI names the browser's INI file, which names the install directory.
    void InstallBrowser(const std::string& installDirectory) {
        WriteFile("WINDOWS/WIN.INI", "[Netscape]\r\nini=C:\\NETSCAPE\\NETSCAPE.INI\r\n");
        WriteFile("NETSCAPE/NETSCAPE.INI",
                  "[Main]\r\nInstall Directory=" + installDirectory + "\r\n");
    }

    // A file below drive C, by a host-relative path.
    void WriteFile(const std::string& relative, const std::string& contents) {
        std::filesystem::path path = root / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << contents;
    }

    // The first chunk builds the animation; the rest follows in chunks of chunkSize bytes
    // (0: all in the first chunk).
    std::unique_ptr<Animation> Load(const std::vector<uint8_t>& stream, size_t chunkSize = 0) {
        const size_t first = chunkSize == 0 ? stream.size() : std::min(chunkSize, stream.size());
        auto animation =
            std::make_unique<Animation>(stream.data(), static_cast<int32_t>(first), window);
        animation->ResetPlayback();
        for (size_t at = first; at < stream.size(); at += chunkSize) {
            const size_t length = std::min(chunkSize, stream.size() - at);
            animation->FeedData(stream.data() + at, static_cast<int32_t>(length));
        }
        return animation;
    }

    int MemoryMessages() const {
        int count = 0;
        for (const win::MessageBoxRequest& box : presenter.shown) {
            count += box.text == MemoryMessage && box.caption == "Error";
        }
        return count;
    }

    // A pixel of the movie window's client area, as drawn so far.
    win::COLORREF WindowPixel(int x, int y) {
        win::HDC dc = win::GetDC(window.GetSafeHwnd());
        win::COLORREF colour = win::GetPixel(dc, x, y);
        win::ReleaseDC(window.GetSafeHwnd(), dc);
        return colour;
    }

    win::VirtualClock clock{1000};
    win::RecordingPresenter presenter;
    win::HeadlessDisplay display;
    win::audio::RecordingAudioDevice audio;
    win::CWnd window;
    std::vector<std::string> commands;
    std::filesystem::path root;

    // Takes and dispatches everything the queue has now, as the movie window's pump does.
    int Pump() {
        int count = 0;
        win::MSG message;
        while (count < 1000 && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
            win::TranslateMessage(&message);
            win::DispatchMessage(&message);
            ++count;
        }
        return count;
    }

private:
    static win::LRESULT MovieProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                       win::LPARAM lParam) {
        if (onMessage) {
            // A copy: the handler may replace itself.
            auto handler = onMessage;
            handler(message, wParam, lParam);
        }
        return win::DefWindowProc(window, message, wParam, lParam);
    }

    win::Clock* previousClock = nullptr;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::DisplayBackend* previousDisplay = nullptr;
    win::audio::AudioDevice* previousAudio = nullptr;
    win::mci::CommandObserver previousObserver;
};

} // namespace testing_player
