// A browser's window for the movie window to take over: a page with a child window whose
// procedure logs what reaches it, on a virtual clock with the headless display and message
// boxes that close at once; and animations built from small movies.
#pragma once

#include "platform/backends/headless_display.h"
#include "platform/mmsystem/mci_service.h"
#include "platform/user/reset.h"
#include "platform/user/user_observers.h"
#include "platform/windows.h"
#include "src/player/animation.h"
#include "src/plugin/module_instance.h"
#include "src/plugin/resources.h"
#include "src/window/movie_window.h"
#include "tests/host/movie_builder.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace windowtest {

struct Logged {
    win::HWND window;
    win::UINT message = 0;
    win::WPARAM wParam = 0;
};

inline std::vector<Logged>& BrowserLog() {
    static std::vector<Logged> log;
    return log;
}

// The browser's procedure of the windows it lends, and a second one of another class.
inline win::LRESULT BrowserProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                     win::LPARAM lParam) {
    BrowserLog().push_back({window, message, wParam});
    return win::DefWindowProc(window, message, wParam, lParam);
}
inline win::LRESULT OtherBrowserProcedure(win::HWND window, win::UINT message, win::WPARAM wParam,
                                          win::LPARAM lParam) {
    BrowserLog().push_back({window, message, wParam});
    return win::DefWindowProc(window, message, wParam, lParam);
}

inline constexpr const char* LentClass = "WindowTestLent";
inline constexpr const char* OtherClass = "WindowTestOther";

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = win::SetClock(&clock);
        previousPresenter = win::SetMessageBoxPresenter(&presenter);
        previousDisplay = win::SetDisplayBackend(&display);
        static bool registered = false;
        if (!registered) {
            win::WNDCLASS lent;
            lent.lpfnWndProc = BrowserProcedure;
            lent.lpszClassName = LentClass;
            lent.hCursor = win::LoadCursor(nullptr, win::IDC_ARROW);
            win::WNDCLASS other = lent;
            other.lpfnWndProc = OtherBrowserProcedure;
            other.lpszClassName = OtherClass;
            registered = win::RegisterClass(&lent) && win::RegisterClass(&other);
        }
        ASSERT_TRUE(registered);
        // Every test starts as a freshly loaded module does.
        savedWindowProc = nullptr;
        BrowserLog().clear();
        page = win::CreateWindow(LentClass, "page", win::WS_VISIBLE, 100, 50, 200, 100, nullptr,
                                 nullptr, nullptr, nullptr);
        lent = Child(LentClass);
    }

    void TearDown() override {
        win::mci::CloseAllDevices();
        win::ResetWindowSystem();
        win::SetDisplayBackend(previousDisplay);
        win::SetMessageBoxPresenter(previousPresenter);
        win::SetClock(previousClock);
        savedWindowProc = nullptr;
    }

    win::HWND Child(const char* className, int x = 0) {
        return win::CreateWindow(className, "", win::WS_CHILD | win::WS_VISIBLE, x, 0, 40, 30, page,
                                 nullptr, nullptr, nullptr);
    }

    // An animation of the movie for the window, fed whole, as the stream intake makes it.
    static Animation* MakeAnimation(MovieWindow& window, const qvn::test::MovieRecipe& recipe) {
        const std::vector<uint8_t> movie = qvn::test::MakeMovie(recipe);
        auto* animation = new Animation(movie.data(), static_cast<int32_t>(movie.size()), window);
        window.AttachAnimation(animation);
        animation->ResetPlayback();
        return animation;
    }

    static void GiveCursors(MovieWindow& window) {
        window.SetCursors(
            win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(ArrowCursorId)),
            win::LoadCursor(ModuleInstance(), win::MAKEINTRESOURCE(PointingHandCursorId)));
    }

    // Runs the thread's messages as a browser's loop does, for that many milliseconds.
    void Run(win::DWORD milliseconds) {
        const win::DWORD end = clock.Now() + milliseconds;
        while (static_cast<int32_t>(end - clock.Now()) > 0) {
            win::MSG message;
            if (win::PeekMessage(&message, nullptr, 0, 0, win::PM_REMOVE)) {
                win::TranslateMessage(&message);
                win::DispatchMessage(&message);
            } else {
                clock.Advance(1);
            }
        }
    }

    int BrowserGot(win::HWND window, win::UINT message) const {
        int count = 0;
        for (const Logged& logged : BrowserLog()) {
            count += logged.window == window && logged.message == message;
        }
        return count;
    }

    win::VirtualClock clock{1000};
    win::RecordingPresenter presenter;
    win::HeadlessDisplay display;
    win::HWND page;
    win::HWND lent;

private:
    win::Clock* previousClock = nullptr;
    win::MessageBoxPresenter* previousPresenter = nullptr;
    win::DisplayBackend* previousDisplay = nullptr;
};

} // namespace windowtest
