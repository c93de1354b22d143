/*
 * Drives one MCI device with text commands, which SendCommand passes on together with the current
 * notify window. A derived Open takes an alias from NewAlias and sets isOpen, the flag that Stop
 * and Close test before sending. When a play ends, its notification arrives as a window message,
 * and WindowProc then closes the device.
 */
#include "src/sound/media_window.h"

#include "platform/mmsystem/mmsystem.h"
#include "src/diag/report.h"

#include <cstdio>

int16_t aliasCounter = 0;

namespace {

constexpr win::UINT CommandBufferSize = 128;

} // namespace

MediaWindow::MediaWindow(win::CWnd* parent) {
    const win::RECT rect{0, 0, 10, 10};
    if (!Create("BUTTON", "", win::WS_CHILD, rect, parent, 0)) {
        ReportFatal("Can't create a media window.");
    }
}

MediaWindow::~MediaWindow() {
    DestroyWindow();
}

void MediaWindow::Play(win::HWND notify) {
    // With another window given, the completion message goes there, so WindowProc here does not
    // close the device at the end.
    notifyWindow = notify ? notify : m_hWnd;
    SendCommand(("play " + alias + " notify").c_str());
    isPlaying = 1;
}

void MediaWindow::Stop() {
    if (!isOpen) {
        return;
    }
    SendCommand(("stop " + alias).c_str());
    isPlaying = 0;
}

void MediaWindow::Close() {
    if (!isOpen) {
        return;
    }
    SendCommand(("close " + alias).c_str());
    isOpen = 0;
    isPlaying = 0;
}

win::DWORD MediaWindow::SendCommand(const char* command) {
    char returned[CommandBufferSize];
    win::MCIERROR error = win::mciSendString(command, returned, CommandBufferSize, notifyWindow);
    char errorText[CommandBufferSize];
    win::mciGetErrorString(error, errorText, CommandBufferSize);
    if (error != 0) {
        // Modal: the thread's messages keep flowing until the user has closed the box.
        ShowPlainMessage((std::string(command) + ":\n" + errorText).c_str());
    }
    return error;
}

void MediaWindow::NewAlias() {
    char text[16];
    std::snprintf(text, sizeof text, "mci%i", static_cast<int>(aliasCounter));
    alias = text;
    // Added as int and then narrowed, so 32767 moves on to -32768; "mci-32768" with its NUL takes
    // 10 of the 16 bytes.
    aliasCounter = static_cast<int16_t>(aliasCounter + 1);
}

win::LRESULT MediaWindow::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    if (message == win::MM_MCINOTIFY) {
        if (wParam == win::MCI_NOTIFY_SUCCESSFUL) {
            // Stop comes first, since Close clears isOpen and Stop would then send nothing.
            Stop();
            Close();
        } else {
            ReportFatal("MCI ERROR. %d.", static_cast<int>(static_cast<int16_t>(wParam)));
        }
    }
    return CWnd::WindowProc(message, wParam, lParam);
}
