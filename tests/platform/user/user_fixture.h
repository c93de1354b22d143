// A small world for USER tests: a virtual clock, a window class whose procedure logs
// every message it gets before default processing, and a clean window system after each
// test.
#pragma once

#include "platform/user/clock.h"
#include "platform/user/reset.h"
#include "platform/user/user.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

namespace usertest {

// One message as a window procedure received it.
struct Logged {
    win::HWND window;
    win::UINT message = 0;
    win::WPARAM wParam = 0;
    win::LPARAM lParam = 0;
};

// One log for the whole process, shared by each file that includes this header. Dispatching a
// message can append to it, so don't dispatch while iterating.
inline std::vector<Logged>& Log() {
    static std::vector<Logged> log;
    return log;
}

// Messages sent from within default processing land after the one that caused them, such as
// WM_ERASEBKGND after WM_PAINT.
inline win::LRESULT LoggingProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    Log().push_back(Logged{window, message, wParam, lParam});
    return win::DefWindowProc(window, message, wParam, lParam);
}

inline constexpr const char* kLoggingClass = "UserTestLogging";

class UserTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = win::SetClock(&clock);
        // The class is registered once per process and survives ResetWindowSystem. The flag is set
        // only on success, so a failed attempt is repeated by the next test.
        static bool registered = false;
        if (!registered) {
            win::WNDCLASS windowClass;
            windowClass.lpfnWndProc = LoggingProcedure;
            windowClass.lpszClassName = kLoggingClass;
            ASSERT_NE(win::RegisterClass(&windowClass), 0);
            registered = true;
        }
        Log().clear();
    }

    void TearDown() override {
        // The windows go while the virtual clock is still installed, and the log is cleared last
        // to drop what their destruction added.
        win::ResetWindowSystem();
        win::SetClock(previousClock);
        Log().clear();
    }

    win::HWND TopLevel(win::RECT rect = {100, 50, 420, 290}, win::DWORD style = win::WS_VISIBLE,
                       const char* className = kLoggingClass) {
        // CreateWindow takes a size, not edges: the default rectangle gives 320 by 240 at (100,
        // 50).
        return win::CreateWindow(className, "top", style, rect.left, rect.top,
                                 rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                 nullptr, nullptr);
    }

    // The rectangle is in the parent's client coordinates. For a child window the menu argument
    // carries the identifier.
    win::HWND Child(win::HWND parent, win::RECT rect,
                    win::DWORD style = win::WS_CHILD | win::WS_VISIBLE, win::UINT id = 0,
                    const char* className = kLoggingClass) {
        return win::CreateWindow(className, "", style, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, parent, win::HMENU(id), nullptr, nullptr);
    }

    // Takes and dispatches everything the queue has now, paints and due timers included.
    int Drain() {
        int count = 0;
        win::MSG message;
        // The limit ends the loop for a window that keeps posting or never validates. It is tested
        // first, so no message is removed without being dispatched.
        while (count < 1000 && win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
            win::TranslateMessage(&message);
            win::DispatchMessage(&message);
            ++count;
        }
        return count;
    }

    // The messages a window got, in order, without the ones named in skip.
    std::vector<win::UINT> MessagesOf(win::HWND window, std::vector<win::UINT> skip = {}) const {
        std::vector<win::UINT> messages;
        for (const Logged& logged : Log()) {
            if (logged.window == window &&
                std::find(skip.begin(), skip.end(), logged.message) == skip.end()) {
                messages.push_back(logged.message);
            }
        }
        return messages;
    }

    // Starts at 1000, so tests can name exact tick counts.
    win::VirtualClock clock{1000};

private:
    win::Clock* previousClock = nullptr;
};

} // namespace usertest
