/*
 * Checks how CWnd objects bind to window handles and share messages with the procedure a window
 * had before. Two plain window procedures and the Recorder class each keep a list of what reached
 * them, so a test can compare what the object handled with what it passed on. Input, timers and
 * posted messages go through the queue and are seen only after Drain(), while SendMessage arrives
 * at once. The list of the plain procedures is shared by all tests and is emptied in SetUp() and
 * again by each call of Host(). The rest covers who owns a window, when a binding ends, and the
 * caption of message boxes.
 */
#include "platform/afx/afxwin.h"
#include "platform/user/input.h"
#include "platform/user/reset.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace win;

// What the window's own procedures saw, as "procedure:message".
std::vector<std::string>& Seen() {
    // The window procedures are plain functions with no object to write to, so their list has to
    // be static.
    static std::vector<std::string> seen;
    return seen;
}

// Only the messages the tests ask about are noted. The many others a window gets, such as those at
// its creation, would make the lists hard to compare.
LRESULT FirstProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_PAINT || message == WM_TIMER ||
        message == WM_MOUSEMOVE || message == WM_SETCURSOR) {
        Seen().push_back("first:" + std::to_string(message));
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT SecondProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message >= WM_USER || message == WM_PAINT || message == WM_TIMER) {
        Seen().push_back("second:" + std::to_string(message));
    }
    return DefWindowProc(window, message, wParam, lParam);
}

// Notes each handled message as text. A handler that calls its CWnd version passes the message on
// to the replaced procedure, so it turns up in Seen() as well; one that does not call it ends the
// message here.
class Recorder : public CWnd {
public:
    std::vector<std::string> handled;
    // When set, painting is left to the replaced procedure; otherwise the object validates the
    // window itself.
    bool passOnPaint = false;
    int postNcDestroys = 0;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // Answered without the base class, so neither a handler nor the replaced procedure sees
        // it. The result 55 tells this answer from the 0 of DefWindowProc.
        if (message == WM_USER + 5) {
            handled.push_back("user5");
            return 55;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
    void OnPaint() override {
        handled.push_back("paint");
        if (passOnPaint) {
            CWnd::OnPaint();
        } else {
            // An invalid window goes on producing WM_PAINT, so a handler that does not pass the
            // message on has to validate the window itself.
            ValidateRect(nullptr);
        }
    }
    void OnTimer(UINT id) override {
        handled.push_back("timer " + std::to_string(id));
        // A message sent from inside a handler must not change what Default() passes on.
        SendMessage(WM_USER + 9);
        CWnd::OnTimer(id);
    }
    // Not passed on: FirstProcedure does note WM_SETCURSOR, so its absence from Seen() shows that
    // the message ended here.
    BOOL OnSetCursor(CWnd* window, UINT hitTest, UINT message) override {
        handled.push_back("setcursor " + std::to_string(window == this) + " " +
                          std::to_string(hitTest) + " " + std::to_string(message));
        return 1;
    }
    void OnMouseMove(UINT flags, POINT point) override {
        handled.push_back("move " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
        CWnd::OnMouseMove(flags, point);
    }
    void OnLButtonDown(UINT flags, POINT point) override {
        handled.push_back("down " + std::to_string(flags) + " " + std::to_string(point.x) + "," +
                          std::to_string(point.y));
    }
    void OnChar(UINT character, UINT repeat, UINT) override {
        handled.push_back("char " + std::to_string(character) + " " + std::to_string(repeat));
    }
    void OnDestroy() override {
        handled.push_back("destroy");
        CWnd::OnDestroy();
    }
    // Counts the calls, so that tests can tell that the end of a window is reported exactly once.
    void PostNcDestroy() override { ++postNcDestroys; }
};

class AfxWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        previousClock = SetClock(&clock);
        // The flag lasts for the whole process, since a class name can be registered only once.
        // The tests therefore count on the two classes outlasting ResetWindowSystem().
        static bool registered = false;
        if (!registered) {
            for (auto [name, procedure] : {std::pair{"AfxFirst", &FirstProcedure},
                                           std::pair{"AfxSecond", &SecondProcedure}}) {
                WNDCLASS windowClass;
                windowClass.lpfnWndProc = procedure;
                windowClass.lpszClassName = name;
                ASSERT_NE(RegisterClass(&windowClass), 0);
            }
            registered = true;
        }
        Seen().clear();
    }
    void TearDown() override {
        // The windows and their timers are cleared while the test's clock is still in place. The
        // old clock is then put back, because this one is a member and goes with the fixture.
        ResetWindowSystem();
        SetClock(previousClock);
    }

    // Makes a visible window, lets its first messages run out and empties the list, so that a test
    // starts from nothing. A second call in the same test empties the list again, with whatever
    // the first window had noted.
    HWND Host(const char* className = "AfxFirst", RECT rect = {0, 0, 100, 100}) {
        HWND window =
            CreateWindow(className, "host", WS_VISIBLE, rect.left, rect.top, rect.right - rect.left,
                         rect.bottom - rect.top, nullptr, nullptr, nullptr, nullptr);
        Drain();
        Seen().clear();
        return window;
    }

    void Drain() {
        MSG message;
        // The limit of 100 keeps a window that is never validated, and so always has a WM_PAINT
        // waiting, from hanging the test.
        for (int i = 0; i < 100 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
            // Turns the press of a key into the WM_CHAR that OnChar() receives.
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }

    // Time moves only when a test advances it, so a timer comes due without any real waiting.
    VirtualClock clock{5000};
    Clock* previousClock = nullptr;
};

TEST_F(AfxWindowTest, ASubclassedWindowsMessagesReachTheHandlersFirst) {
    HWND host = Host();
    Recorder recorder;
    ASSERT_TRUE(recorder.SubclassWindow(host));
    EXPECT_EQ(recorder.m_hWnd, host);
    EXPECT_EQ(CWnd::FromHandlePermanent(host), &recorder);

    EXPECT_EQ(SendMessage(host, WM_USER + 5, 0, 0), 55);
    EXPECT_EQ(SendMessage(host, WM_USER + 6, 0, 0), 0);
    // The window is made invalid and the timer comes due before any input, yet both are handled
    // last: WM_PAINT and WM_TIMER are given out only when no other message is waiting.
    InvalidateRect(host, nullptr, 0);
    recorder.SetTimer(1000, 20, nullptr);
    clock.Advance(20);
    input::MouseButton(input::Button::Left, input::Transition::Down, POINT{30, 40});
    input::Key(VK_ESCAPE, input::Transition::Down);
    Drain();

    // A press at a new place first brings a move, and each mouse message is preceded by a question
    // for the cursor. In "setcursor 1 1 512" the window is the object itself, the hit is in the
    // client area and the message is WM_MOUSEMOVE; 513 is WM_LBUTTONDOWN. The flags of "down 1"
    // say that the left button is held, and 27 is the character of Escape.
    const std::vector<std::string> expectedHandled = {
        "user5",        "setcursor 1 1 512", "move 0 30,40", "setcursor 1 1 513",
        "down 1 30,40", "char 27 1",         "paint",        "timer 1000",
    };
    EXPECT_EQ(recorder.handled, expectedHandled);
    // Passed on: the unhandled message, the mouse move, and the timer after the message the
    // timer handler sent.
    const std::vector<std::string> expectedSeen = {
        "first:" + std::to_string(WM_USER + 6),
        "first:" + std::to_string(WM_MOUSEMOVE),
        "first:" + std::to_string(WM_USER + 9),
        "first:" + std::to_string(WM_TIMER),
    };
    EXPECT_EQ(Seen(), expectedSeen);
    recorder.KillTimer(1000);
    EXPECT_EQ(recorder.UnsubclassWindow(), host);
}

TEST_F(AfxWindowTest, UnsubclassingRestoresTheProcedureAndLetsGo) {
    HWND host = Host();
    {
        Recorder recorder;
        ASSERT_TRUE(recorder.SubclassWindow(host));
        // While an object holds the window, the procedure in place is AfxWndProc, common to all
        // objects, which has to find the object by the handle.
        EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&AfxWndProc));
        EXPECT_EQ(recorder.UnsubclassWindow(), host);
        EXPECT_FALSE(recorder.m_hWnd);
        // With no window bound any more, a second call has nothing to give back and returns null.
        EXPECT_FALSE(recorder.UnsubclassWindow());
        EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&FirstProcedure));
        SendMessage(host, WM_USER + 5, 0, 0);
        EXPECT_TRUE(recorder.handled.empty());
        // Subclassed again and destroyed without unsubclassing: the window is kept and
        // given its procedure back.
        ASSERT_TRUE(recorder.SubclassWindow(host));
    }
    // The object had only taken the window over, not created it, so the end of the object must
    // leave the window alive.
    EXPECT_TRUE(IsWindow(host));
    EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&FirstProcedure));
    EXPECT_FALSE(CWnd::FromHandlePermanent(host));
    // 0 comes from DefWindowProc by way of the restored procedure; the recorder would have
    // answered 55.
    EXPECT_EQ(SendMessage(host, WM_USER + 5, 0, 0), 0);
    EXPECT_EQ(Seen().back(), "first:" + std::to_string(WM_USER + 5));
}

TEST_F(AfxWindowTest, SubclassingIsRefusedForNullStaleAndTakenWindows) {
    HWND host = Host();
    Recorder first;
    Recorder second;
    EXPECT_FALSE(first.SubclassWindow(nullptr));
    // A number that belongs to no window.
    EXPECT_FALSE(first.SubclassWindow(HWND(0x00300001)));
    ASSERT_TRUE(first.SubclassWindow(host));
    // A window belongs to one object at a time, so a second object is turned away.
    EXPECT_FALSE(second.SubclassWindow(host));
    // The other way round, an object already bound to a window cannot take another. The refusals
    // must leave the first binding as it was.
    EXPECT_FALSE(first.SubclassWindow(Host()));
    EXPECT_EQ(CWnd::FromHandlePermanent(host), &first);
    first.UnsubclassWindow();
}

TEST_F(AfxWindowTest, EachObjectPassesOnToTheProcedureItReplaced) {
    HWND a = Host("AfxFirst");
    HWND b = Host("AfxSecond");
    Recorder onA;
    Recorder onB;
    ASSERT_TRUE(onA.SubclassWindow(a));
    ASSERT_TRUE(onB.SubclassWindow(b));
    // The two messages differ in number and the two procedures in their prefix, so a mix-up of the
    // saved procedures would show in the list.
    SendMessage(a, WM_USER + 1, 0, 0);
    SendMessage(b, WM_USER + 2, 0, 0);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"first:" + std::to_string(WM_USER + 1),
                                                "second:" + std::to_string(WM_USER + 2)}));
    onA.UnsubclassWindow();
    onB.UnsubclassWindow();
}

// A window class whose objects share one slot for the replaced procedure: the first
// subclassing fills it and later ones leave it alone, so every object passes unhandled
// messages to the procedure the first window had.
WNDPROC sharedSlot = nullptr;
class SharedSlotWindow : public Recorder {
protected:
    // Gives the address of the slot and not its content, so that subclassing can fill it as well
    // as read it. One address for all objects makes them share it.
    WNDPROC* GetSuperWndProcAddr() override { return &sharedSlot; }
};

TEST_F(AfxWindowTest, ASharedSlotKeepsTheFirstReplacedProcedure) {
    // The slot is global and stays filled after a test, so it is emptied in case the test runs
    // again in the same process.
    sharedSlot = nullptr;
    HWND a = Host("AfxFirst");
    HWND b = Host("AfxSecond");
    SharedSlotWindow onA;
    SharedSlotWindow onB;
    // The order matters: the window subclassed first decides what the slot holds, here
    // FirstProcedure.
    ASSERT_TRUE(onA.SubclassWindow(a));
    ASSERT_TRUE(onB.SubclassWindow(b));
    EXPECT_EQ(sharedSlot, &FirstProcedure);
    // Window b had SecondProcedure, but its unhandled message now comes out at the first one.
    SendMessage(b, WM_USER + 2, 0, 0);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"first:" + std::to_string(WM_USER + 2)}));
    // Giving the window back puts the shared procedure on it and keeps the slot filled.
    onB.UnsubclassWindow();
    EXPECT_EQ(GetWindowLong(b, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&FirstProcedure));
    EXPECT_EQ(sharedSlot, &FirstProcedure);
    onA.UnsubclassWindow();
}

TEST_F(AfxWindowTest, DefaultPaintingValidatesWhenPassedOn) {
    HWND host = Host();
    Recorder recorder;
    // The handler now calls the CWnd version. The message goes on to FirstProcedure and from there
    // to DefWindowProc, which validates the window.
    recorder.passOnPaint = true;
    ASSERT_TRUE(recorder.SubclassWindow(host));
    InvalidateRect(host, nullptr, 0);
    Drain();
    // A single entry shows that the window was valid after the first paint; otherwise Drain()
    // would have fetched more of them.
    EXPECT_EQ(recorder.handled, (std::vector<std::string>{"paint"}));
    EXPECT_EQ(Seen(), (std::vector<std::string>{"first:" + std::to_string(WM_PAINT)}));
    EXPECT_FALSE(GetUpdateRect(host, nullptr, 0));
    recorder.UnsubclassWindow();
}

// Keeps the wParam of each message 0x03B9 and still lets the message take its usual way through
// Recorder.
class MediaLike : public Recorder {
public:
    std::vector<WPARAM> notifications;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == 0x03B9) {
            notifications.push_back(wParam);
        }
        return Recorder::WindowProc(message, wParam, lParam);
    }
};

TEST_F(AfxWindowTest, CreatedChildWindowsAreOwnedByTheirObject) {
    HWND host = Host();
    CWnd parent;
    // Attaching binds the object to the window without replacing its procedure, so that the child
    // can find its parent as an object.
    ASSERT_TRUE(parent.Attach(host));
    MediaLike media;
    ASSERT_TRUE(media.Create("BUTTON", "", WS_CHILD, RECT{0, 0, 10, 10}, &parent, 0));
    HWND button = media.m_hWnd;
    EXPECT_EQ(GetParent(button), host);
    EXPECT_FALSE(IsWindowVisible(button));
    // An object that already has a window refuses to create a second one.
    EXPECT_FALSE(media.Create("BUTTON", "", WS_CHILD, RECT{0, 0, 10, 10}, &parent, 0));
    PostMessage(button, 0x03B9, 1, 7);
    Drain();
    // Only the wParam, 1, is kept; the 7 in lParam is not.
    EXPECT_EQ(media.notifications, (std::vector<WPARAM>{1}));
    // The parent comes back as the very object attached above, not as a temporary one.
    EXPECT_EQ(media.GetParent(), &parent);

    EXPECT_TRUE(media.DestroyWindow());
    EXPECT_FALSE(IsWindow(button));
    EXPECT_FALSE(media.m_hWnd);
    EXPECT_EQ(media.handled, (std::vector<std::string>{"destroy"}));
    EXPECT_EQ(media.postNcDestroys, 1);
    // Letting go gives the handle back and leaves the window alive, unlike DestroyWindow().
    EXPECT_EQ(parent.Detach(), host);
    EXPECT_TRUE(IsWindow(host));
}

TEST_F(AfxWindowTest, DestroyingTheObjectDestroysTheWindowItCreated) {
    HWND host = Host();
    HWND button;
    {
        MediaLike media;
        ASSERT_TRUE(
            media.Create("button", "", WS_CHILD, RECT{0, 0, 10, 10}, CWnd::FromHandle(host), 0));
        // The handle is copied out because the object is gone when it is checked.
        button = media.m_hWnd;
    }
    // A window made by Create() belongs to its object and goes with it, while one that was only
    // subclassed stays.
    EXPECT_FALSE(IsWindow(button));
    EXPECT_TRUE(IsWindow(host));
    EXPECT_FALSE(CWnd::FromHandlePermanent(button));
}

TEST_F(AfxWindowTest, AWindowDestroyedUnderItsObjectUnbindsIt) {
    HWND host = Host();
    MediaLike media;
    ASSERT_TRUE(
        media.Create("BUTTON", "", WS_CHILD, RECT{0, 0, 10, 10}, CWnd::FromHandle(host), 0));
    HWND button = media.m_hWnd;
    // Destroying the parent takes the child with it. The object must learn of this by itself, drop
    // its handle and report the end once.
    DestroyWindow(host);
    EXPECT_FALSE(IsWindow(button));
    EXPECT_FALSE(media.m_hWnd);
    EXPECT_EQ(media.postNcDestroys, 1);
    // No window is left to destroy, so the call reports failure.
    EXPECT_FALSE(media.DestroyWindow());
}

TEST_F(AfxWindowTest, FromHandleGivesTheBoundObjectOrAKeptTemporaryOne) {
    HWND host = Host();
    EXPECT_FALSE(CWnd::FromHandle(nullptr));
    EXPECT_FALSE(CWnd::FromHandlePermanent(host));
    CWnd* temporary = CWnd::FromHandle(host);
    ASSERT_TRUE(temporary);
    EXPECT_EQ(temporary->m_hWnd, host);
    // Asking again gives the same temporary object, and making it does not count as a permanent
    // binding.
    EXPECT_EQ(CWnd::FromHandle(host), temporary);
    EXPECT_FALSE(CWnd::FromHandlePermanent(host));
    Recorder recorder;
    ASSERT_TRUE(recorder.Attach(host));
    // Once an object is attached, it takes the place of the temporary one handed out before.
    EXPECT_EQ(CWnd::FromHandle(host), &recorder);
    // Attaching does not change the procedure.
    EXPECT_EQ(GetWindowLong(host, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&FirstProcedure));
    EXPECT_EQ(recorder.Detach(), host);
    EXPECT_FALSE(recorder.m_hWnd);
    EXPECT_TRUE(IsWindow(host));
}

TEST_F(AfxWindowTest, MessageBoxIsCaptionedWithTheApplicationOrModuleName) {
    RecordingPresenter presenter;
    MessageBoxPresenter* previous = SetMessageBoxPresenter(&presenter);
    // The caption is expected to be the module's file name without folder or extension, NPQVN16.
    HINSTANCE module = RegisterModule("C:\\NETSCAPE\\PLUGINS\\NPQVN16.DLL", {});
    HINSTANCE previousModule = AfxGetInstanceHandle();
    AfxSetInstanceHandle(module);
    EXPECT_EQ(AfxGetInstanceHandle(), module);
    EXPECT_EQ(AfxMessageBox("plain"), IDOK);
    {
        // The application object makes itself current when constructed and withdraws at the end of
        // the block. While it exists, its name goes before that of the module.
        CWinApp application("Player");
        EXPECT_EQ(AfxGetApp(), &application);
        AfxMessageBox("named", MB_OK | MB_ICONEXCLAMATION);
    }
    EXPECT_FALSE(AfxGetApp());
    ASSERT_EQ(presenter.shown.size(), 2u);
    EXPECT_EQ(presenter.shown[0].caption, "NPQVN16");
    EXPECT_EQ(presenter.shown[0].text, "plain");
    EXPECT_FALSE(presenter.shown[0].owner);
    EXPECT_EQ(presenter.shown[1].caption, "Player");
    EXPECT_EQ(presenter.shown[1].type, MB_OK | MB_ICONEXCLAMATION);
    // The instance handle and the presenter are global, so both are put back: the handle before
    // its module is unregistered, the presenter before the local one goes out of scope.
    AfxSetInstanceHandle(previousModule);
    UnregisterModule(module);
    SetMessageBoxPresenter(previous);
}

} // namespace
