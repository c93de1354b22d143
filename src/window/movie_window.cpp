#include "src/window/movie_window.h"

#include "src/player/animation.h"
#include "src/window/message_pump.h"

win::WNDPROC savedWindowProc = nullptr;

MovieWindow::BusyScope::~BusyScope() {
    if (--window.busyDepth == 0 && window.deletePending) {
        delete &window;
    }
}

MovieWindow::~MovieWindow() {
    animation.reset();
    StopTimer();
}

bool MovieWindow::AttachToHost(win::HWND window) {
    return window && SubclassWindow(window);
}

void MovieWindow::DetachFromHost() {
    StopTimer();
    if (m_hWnd && !UnsubclassWindow()) {
        Detach();
    }
}

void MovieWindow::AttachAnimation(Animation* attached) {
    if (attached != animation.get()) {
        animation.reset(attached);
    }
}

void MovieWindow::StartTimer() {
    if (timerId != 0 || !m_hWnd) {
        return;
    }
    timerId = static_cast<uint16_t>(SetTimer(MovieTimerId, MovieTimerPeriod, nullptr));
}

void MovieWindow::StopTimer() {
    if (timerId == 0) {
        return;
    }
    if (m_hWnd) {
        KillTimer(timerId);
    }
    timerId = 0;
}

void MovieWindow::ApplyCursor() {
    if (animation && !animation->IsHolding()) {
        CursorWindow::ApplyCursor();
    }
}

void MovieWindow::OnMouseEvent(uint32_t code, uint32_t) {
    if (code != LeftButtonEvent || !animation) {
        return;
    }
    if (animation->IsHolding()) {
        animation->ReleaseHold();
    } else if (animation->IsPaused()) {
        animation->Resume();
        StartTimer();
    } else {
        // The timer stops at its next tick, when the paused animation answers 0.
        animation->Pause();
    }
}

win::LRESULT MovieWindow::WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
    BusyScope busy(*this);
    return CursorWindow::WindowProc(message, wParam, lParam);
}

void MovieWindow::OnPaint() {
    // The handle is kept: a box opened while the frame is redrawn can let the browser
    // take its window back before this handler ends.
    const win::HWND window = m_hWnd;
    win::RECT update;
    if (!win::GetUpdateRect(window, &update, 0)) {
        return;
    }
    win::PAINTSTRUCT paint;
    win::BeginPaint(window, &paint);
    // Drawing goes through the offscreen map, not through the paint context.
    if (animation) {
        animation->RepaintCurrentFrame(animation->GetBounds());
    }
    win::ValidateRect(window, nullptr);
    win::EndPaint(window, &paint);
}

void MovieWindow::OnTimer(win::UINT id) {
    if (id != MovieTimerId || !animation) {
        return;
    }
    // 0: paused, or the last frame has been shown. 1: a frame was shown, or the next one
    // is not yet due, not yet decoded or held for a click.
    if (animation->AdvanceFrame(animation->GetBounds()) == 0) {
        StopTimer();
    }
    if (PumpMessages() == 1) {
        StopTimer();
    }
}

void MovieWindow::OnNcDestroy() {
    timerId = 0;
    CursorWindow::OnNcDestroy();
}

void DestroyMovieWindow(MovieWindow* window) {
    if (!window) {
        return;
    }
    window->DetachFromHost();
    if (window->busyDepth > 0) {
        window->deletePending = true;
        return;
    }
    delete window;
}
