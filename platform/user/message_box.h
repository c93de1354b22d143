// Modal message boxes. MessageBox hands each box to the presenter that the host has
// installed; while the box is open the presenter keeps the thread's messages flowing
// through the ModalLoop it is given, as the real modal loop did, so timers, paints and
// posted notifications can run before MessageBox returns.
#pragma once

#include "platform/windef.h"

#include <string>
#include <vector>

namespace win {

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;

struct MessageBoxRequest {
    HWND owner;
    std::string text;
    std::string caption;
    UINT type = MB_OK;
};

// What a presenter may do while its box is open.
class ModalLoop {
public:
    virtual ~ModalLoop() = default;
    // Dispatches the messages that are pending now (timer messages included, as the
    // thread's queue produces them); returns how many were dispatched.
    virtual int DispatchPending() = 0;
    // Keeps dispatching for that many milliseconds of the current clock (on a virtual
    // clock, moving it forward timer by timer).
    virtual void RunFor(DWORD milliseconds) = 0;
};

class MessageBoxPresenter {
public:
    virtual ~MessageBoxPresenter() = default;
    // Shows the box until the user dismisses it and returns the button pressed.
    virtual int Present(const MessageBoxRequest& request, ModalLoop& loop) = 0;
};

// For tests and headless runs: remembers every box, keeps it open for a set time of the
// current clock (0: it only dispatches what is pending once), and answers OK.
class RecordingPresenter final : public MessageBoxPresenter {
public:
    explicit RecordingPresenter(DWORD openMilliseconds = 0) : openFor(openMilliseconds) {}
    int Present(const MessageBoxRequest& request, ModalLoop& loop) override;

    std::vector<MessageBoxRequest> shown;
    DWORD openFor;
};

// For command-line tools: prints "CAPTION: TEXT" on stderr and answers OK at once.
class StderrPresenter final : public MessageBoxPresenter {
public:
    int Present(const MessageBoxRequest& request, ModalLoop& loop) override;
};

// Installs the presenter (the caller keeps ownership) and returns the previous one. With
// none installed, boxes go to a StderrPresenter.
MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter);

// The loop a box runs while open. With none installed, boxes run the loop over the
// thread's message queue.
ModalLoop* SetModalLoop(ModalLoop* loop);

int MessageBox(HWND owner, const char* text, const char* caption, UINT type);

} // namespace win
