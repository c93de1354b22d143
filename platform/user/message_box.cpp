#include "platform/user/message_box.h"

#include "platform/user/window_system.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace win {
namespace {

MessageBoxPresenter*& InstalledPresenter() {
    static MessageBoxPresenter* presenter = nullptr;
    return presenter;
}

ModalLoop*& InstalledLoop() {
    static ModalLoop* loop = nullptr;
    return loop;
}

} // namespace

int RecordingPresenter::Present(const MessageBoxRequest& request, ModalLoop& loop) {
    shown.push_back(request);
    if (openFor > 0) {
        loop.RunFor(openFor);
    } else {
        loop.DispatchPending();
    }
    return IDOK;
}

int StderrPresenter::Present(const MessageBoxRequest& request, ModalLoop&) {
    std::fprintf(stderr, "%s: %s\n", request.caption.c_str(), request.text.c_str());
    std::fflush(stderr);
    return IDOK;
}

MessageBoxPresenter* SetMessageBoxPresenter(MessageBoxPresenter* presenter) {
    return std::exchange(InstalledPresenter(), presenter);
}

ModalLoop* SetModalLoop(ModalLoop* loop) {
    return std::exchange(InstalledLoop(), loop);
}

// A box owned by a window disables that window's top-level window while it is open, and a
// task-modal box without an owner disables every top-level window, so that the user's
// clicks and keys reach the box and not the windows behind it; paint, timer and posted
// messages still flow through the box's loop.
int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "", type};
    static StderrPresenter fallback;
    MessageBoxPresenter* presenter = InstalledPresenter() ? InstalledPresenter() : &fallback;
    ModalLoop* loop = InstalledLoop() ? InstalledLoop() : &detail::QueueModalLoop();

    std::vector<HWND> disabled;
    std::vector<HWND> candidates;
    if (HWND topLevel = detail::TopLevelOf(owner)) {
        candidates.push_back(topLevel);
    } else if (!owner && (type & MB_TASKMODAL)) {
        candidates = detail::System().topLevels;
    }
    for (HWND window : candidates) {
        if (IsWindowEnabled(window)) {
            EnableWindow(window, 0);
            disabled.push_back(window);
        }
    }
    int result = presenter->Present(request, *loop);
    for (HWND window : disabled) {
        EnableWindow(window, 1);
    }
    return result;
}

} // namespace win
