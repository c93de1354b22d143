// The MCI command layer: a hidden window that owns one open MCI device under a generated
// alias, sends the command strings for it, shows the user any command that fails, and
// closes the device when its sound has played to the end.
//
// The window is a hidden push-button child of the window it is built for; its only job is
// to receive the MM_MCINOTIFY message of a play with notify. Whoever owns an open media
// window closes it before destroying it: destruction itself sends no command.
#pragma once

#include "platform/afx/afxwin.h"

#include <cstdint>
#include <string>

// Module-wide: the number of the next alias. Signed 16-bit, so that after "mci32767"
// comes "mci-32768"; aliases repeat only after 65536 opens.
extern int16_t aliasCounter;

class MediaWindow : public win::CWnd {
public:
    // Creates the hidden window as a child of parent; when it cannot be made, the fatal
    // report "Can't create a media window." ends the process.
    explicit MediaWindow(win::CWnd* parent);
    ~MediaWindow() override;

    // Opens the file as a device under a fresh alias.
    virtual void Open(const char* fileName) = 0;
    // Plays the device with notify; notify 0 stands for the media window itself. Does not
    // check that the device is open.
    virtual void Play(win::HWND notify);
    // Nothing on a window that is not open.
    virtual void Stop();
    virtual void Close();

    int16_t IsPlaying() const { return isPlaying; }

    // Sends the command with the notify window as callback. A failure is shown to the user
    // (the command, a colon, a line feed and the error text) before this returns the MCI
    // error code; 0 on success.
    win::DWORD SendCommand(const char* command);
    // Formats aliasCounter as the alias and moves the counter on.
    void NewAlias();

    const std::string& FileName() const { return fileName; }
    const std::string& Alias() const { return alias; }
    win::HWND NotifyWindow() const { return notifyWindow; }
    int16_t IsOpen() const { return isOpen; }

protected:
    // Catches MM_MCINOTIFY: a sound that played to its end is stopped and closed (through
    // the virtual slots); any other outcome is a fatal error. Every message then goes on
    // to default processing.
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;

    std::string fileName;
    std::string alias;
    win::HWND notifyWindow;
    int16_t isOpen = 0;
    int16_t isPlaying = 0;
};
