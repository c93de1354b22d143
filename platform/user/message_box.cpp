#include "platform/user/message_box.h"

#include <cstdio>
#include <utility>

namespace win {
namespace {

class NoLoop final : public ModalLoop {
public:
    int DispatchPending() override { return 0; }
    void RunFor(DWORD) override {}
};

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

ModalLoop* SetModalLoop(ModalLoop* loop) { return std::exchange(InstalledLoop(), loop); }

int MessageBox(HWND owner, const char* text, const char* caption, UINT type) {
    MessageBoxRequest request{owner, text ? text : "", caption ? caption : "", type};
    static StderrPresenter fallback;
    static NoLoop noLoop;
    MessageBoxPresenter* presenter = InstalledPresenter() ? InstalledPresenter() : &fallback;
    ModalLoop* loop = InstalledLoop() ? InstalledLoop() : &noLoop;
    return presenter->Present(request, *loop);
}

} // namespace win
