// The window object that plays an animation in the window the browser lends the
// plug-in. It takes the browser's window over by putting the class library's window
// procedure in place of the browser's, so that paint, timer, cursor and mouse messages
// reach it first; every message it does not handle goes on to the procedure the browser's
// window had. It owns the Animation and drives it with a 20 ms timer, repaints the current
// frame, pauses and resumes on a left click, and stops on the Escape key.
//
// Re-entry: the timer's message pump and the modal loops of message boxes run other
// messages, and with them other code of the browser, while a handler of this object is
// still under way. When the browser ends the instance from there, DestroyMovieWindow
// gives the browser its window back at once but deletes the object only when its
// outermost handler has returned, so no handler goes on in a deleted object.
#pragma once

#include "src/window/cursor_window.h"

#include <cstdint>
#include <memory>

class Animation;

// The procedure the browser's window had before the first attachment of the module's
// life, shared by every movie window: unhandled messages of all of them go there, and
// detaching puts it back. It is never cleared.
extern win::WNDPROC savedWindowProc;

constexpr win::UINT MovieTimerId = 1000;
constexpr win::UINT MovieTimerPeriod = 20;

class MovieWindow : public CursorWindow {
public:
    MovieWindow() = default;
    // Deletes the animation and stops the timer if it still runs.
    ~MovieWindow() override;

    // Takes over the browser's window. False for a null handle, a window that is gone, or
    // one that another window object has already taken.
    bool AttachToHost(win::HWND window);
    // Stops the timer, puts the browser's procedure back and lets go of the window, which
    // the object leaves alone from then on.
    void DetachFromHost();
    // The window takes ownership of the animation it is to paint and advance.
    void AttachAnimation(Animation* animation);
    // Starts the movie timer unless it runs already, or the object has no window.
    void StartTimer();

    // Shows the current cursor only while an animation plays and does not hold: while it
    // holds, the animation alternates its own cursors.
    void ApplyCursor() override;
    // A left click releases a hold, or else resumes a paused animation (restarting the
    // timer), or else pauses it.
    void OnMouseEvent(uint32_t code, uint32_t param) override;

    Animation* GetAnimation() const { return animation.get(); }
    uint16_t TimerId() const { return timerId; }
    bool IsBusy() const { return busyDepth > 0; }

    // Marks the object in use for the life of the scope, so that DestroyMovieWindow called
    // meanwhile leaves its deletion to the end of the outermost scope. Every message
    // handler runs inside one; so does whoever feeds the animation.
    class BusyScope {
    public:
        explicit BusyScope(MovieWindow& window) : window(window) { ++window.busyDepth; }
        ~BusyScope();
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;

    private:
        MovieWindow& window;
    };

protected:
    win::LRESULT WindowProc(win::UINT message, win::WPARAM wParam, win::LPARAM lParam) override;
    win::WNDPROC* GetSuperWndProcAddr() override { return &savedWindowProc; }
    void OnPaint() override;
    void OnTimer(win::UINT id) override;
    // The window's timers end with it.
    void OnNcDestroy() override;

private:
    friend void DestroyMovieWindow(MovieWindow* window);

    void StopTimer();

    std::unique_ptr<Animation> animation;
    uint16_t timerId = 0;

    int busyDepth = 0;
    bool deletePending = false;
};

// Detaches the window from the browser's window and deletes it, at once when nothing of
// it is under way, otherwise as soon as that has returned. Null does nothing.
void DestroyMovieWindow(MovieWindow* window);
