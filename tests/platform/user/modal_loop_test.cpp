/*
 * Runs MessageBox on a virtual clock and checks what the rest of the window system does while the
 * box is open. A presenter stands in for the box on the screen: MessageBox hands it a modal loop,
 * and that loop moves timers, posted messages and paints on to the window procedures. The tests
 * then read the shared log, the clock and the presenter's records to see what was delivered and
 * how much time passed. The presenter is global state, so it is swapped in after the base set-up
 * and put back at the end.
 */
#include "platform/user/input.h"
#include "platform/user/message_box.h"
#include "platform/user/window_system.h"
#include "user_fixture.h"

namespace {

using namespace win;
using usertest::Log;
using usertest::Logged;

class ModalLoopTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        previousPresenter = SetMessageBoxPresenter(&presenter);
    }
    void TearDown() override {
        // The presenter is a member of the test, so the global pointer to it must be replaced
        // before the test object is destroyed.
        SetMessageBoxPresenter(previousPresenter);
        UserTest::TearDown();
    }

    int TimerMessages(HWND window) const {
        int count = 0;
        for (const Logged& logged : Log()) {
            count += logged.window == window && logged.message == WM_TIMER;
        }
        return count;
    }

    RecordingPresenter presenter{500};
    MessageBoxPresenter* previousPresenter = nullptr;
};

TEST_F(ModalLoopTest, AnOpenBoxKeepsTimersRunning) {
    HWND top = TopLevel();
    Drain();
    SetTimer(top, 1000, 20, nullptr);
    Log().clear();
    EXPECT_EQ(MessageBox(top, "text", "Error", MB_OK | MB_ICONEXCLAMATION), IDOK);
    // The clock starts at 1000 and the box stays open for 500, which gives 500 / 20 = 25 ticks of
    // the timer.
    EXPECT_EQ(GetTickCount(), 1500u);
    EXPECT_EQ(TimerMessages(top), 25);
    ASSERT_EQ(presenter.shown.size(), 1u);
    EXPECT_EQ(presenter.shown[0].text, "text");
    EXPECT_EQ(presenter.shown[0].caption, "Error");
    EXPECT_EQ(presenter.shown[0].owner, top);
}

TEST_F(ModalLoopTest, PostedNotificationsAndPaintsRunWhileTheBoxIsOpen) {
    HWND top = TopLevel();
    HWND hidden =
        CreateWindow("BUTTON", "", WS_CHILD, 0, 0, 10, 10, top, nullptr, nullptr, nullptr);
    Drain();
    // A BUTTON does not log, so its procedure is replaced; this comes after Drain, so just the
    // message posted next can show up.
    SetWindowLong(hidden, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&usertest::LoggingProcedure));
    PostMessage(hidden, 0x03B9, 1, 0);
    InvalidateRect(top, nullptr, 0);
    Log().clear();
    // With no time to pass the box still dispatches what is pending, and the clock stays at 1000.
    presenter.openFor = 0;
    MessageBox(nullptr, "x", "y", MB_OK);
    EXPECT_EQ(MessagesOf(hidden), (std::vector<UINT>{0x03B9}));
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_PAINT}));
    EXPECT_EQ(GetTickCount(), 1000u);
}

int nestedBoxes = 0;
LRESULT OpensBoxOnTimer(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Logged{window, message, wParam, lParam});
    // The counter lets just the first tick open a box. Without it each tick delivered inside the
    // box would open another one, nested ever deeper.
    if (message == WM_TIMER && nestedBoxes == 0) {
        ++nestedBoxes;
        MessageBox(window, "inner", "Warning", MB_OK);
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ModalLoopTest, ATimerHandlerCanOpenABoxThatRunsFurtherTicks) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = OpensBoxOnTimer;
    windowClass.lpszClassName = "OpensBox";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    nestedBoxes = 0;
    presenter.openFor = 100;
    HWND top = TopLevel(RECT{0, 0, 10, 10}, WS_VISIBLE, "OpensBox");
    Drain();
    SetTimer(top, 1, 20, nullptr);
    Log().clear();
    MSG message;
    ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
    DispatchMessage(&message);
    // The first tick at 1020 opened the box, which ran ticks 1040 to 1120.
    EXPECT_EQ(presenter.shown.size(), 1u);
    // One tick came from the outer DispatchMessage and five from the loop of the box: 1040, 1060,
    // 1080, 1100 and 1120.
    EXPECT_EQ(TimerMessages(top), 1 + 5);
    EXPECT_EQ(GetTickCount(), 1120u);
    // The window must be gone before its class is unregistered, since Win32 refuses to unregister
    // a class that still has windows.
    ResetWindowSystem();
    UnregisterClass("OpensBox", nullptr);
}

// Returns from WM_PAINT without BeginPaint, so the update stays pending, and answers each WM_USER
// by posting another. The queue therefore never runs empty.
LRESULT NeverValidates(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT || message == WM_USER) {
        Log().push_back(Logged{window, message, wParam, lParam});
        if (message == WM_USER) {
            PostMessage(window, WM_USER, 0, 0);
        }
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(ModalLoopTest, ALoopEndsEvenWithAWindowThatNeverValidatesOrKeepsPosting) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = NeverValidates;
    windowClass.lpszClassName = "Storm";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND top = TopLevel(RECT{0, 0, 10, 10}, WS_VISIBLE, "Storm");
    PostMessage(top, WM_USER, 0, 0);
    EXPECT_EQ(detail::QueueModalLoop().DispatchPending(), 2); // the message and one paint
    presenter.openFor = 3;
    MessageBox(nullptr, "x", "y", MB_OK);
    // The box closes after its 3 units of time although work is still pending, so a loop must not
    // wait for an empty queue.
    EXPECT_EQ(GetTickCount(), 1003u);
    ResetWindowSystem();
    UnregisterClass("Storm", nullptr);
}

class InjectingPresenter final : public MessageBoxPresenter {
public:
    int Present(const MessageBoxRequest&, ModalLoop& loop) override {
        // The point lies in the child: the top-level window starts at (100, 50), which makes it
        // (50, 50) in child coordinates.
        input::MouseButton(input::Button::Left, input::Transition::Down, POINT{150, 100});
        input::Key(VK_ESCAPE, input::Transition::Down);
        // Read before the loop dispatches anything, while the box counts as open.
        ownerEnabledDuringBox = IsWindowEnabled(owner);
        loop.DispatchPending();
        return IDOK;
    }
    // Has no initial value here, so a test must set it before the first box opens.
    HWND owner;
    bool ownerEnabledDuringBox = true;
};

TEST_F(ModalLoopTest, TheOwnerGetsNoInputWhileTheBoxIsOpen) {
    HWND top = TopLevel();
    HWND child = Child(top, RECT{0, 0, 100, 100});
    Drain();
    InjectingPresenter injecting;
    injecting.owner = top;
    SetMessageBoxPresenter(&injecting);
    Log().clear();
    // The box is given the child, yet it is the top-level window above it that gets disabled and
    // enabled again.
    MessageBox(child, "x", "y", MB_OK);
    EXPECT_FALSE(injecting.ownerEnabledDuringBox);
    EXPECT_TRUE(IsWindowEnabled(top));
    for (const Logged& logged : Log()) {
        EXPECT_NE(logged.message, WM_LBUTTONDOWN);
        EXPECT_NE(logged.message, WM_KEYDOWN);
    }
    // A box without an owner leaves the windows alone.
    injecting.ownerEnabledDuringBox = false;
    // The flag was set to the opposite of the expected value, so the check passes only if Present
    // ran and wrote it.
    MessageBox(nullptr, "x", "y", MB_OK);
    EXPECT_TRUE(injecting.ownerEnabledDuringBox);
    // A task-modal box without an owner disables every top-level window.
    MessageBox(nullptr, "x", "y", MB_OK | MB_TASKMODAL);
    EXPECT_FALSE(injecting.ownerEnabledDuringBox);
    // The injecting presenter is a local and ends with this scope, before TearDown runs.
    SetMessageBoxPresenter(&presenter);
}

TEST_F(ModalLoopTest, QuitStaysPendingThroughTheBox) {
    HWND top = TopLevel();
    Drain();
    Log().clear();
    PostQuitMessage(5);
    PostMessage(top, WM_USER, 0, 0);
    presenter.openFor = 0;
    MessageBox(nullptr, "x", "y", MB_OK);
    // The quit was posted first, but the loop neither stops at it nor takes it, and the later
    // message still arrives.
    EXPECT_EQ(MessagesOf(top), (std::vector<UINT>{WM_USER}));
    MSG message;
    // GetMessage returns zero for WM_QUIT and carries the exit code in wParam.
    EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
    EXPECT_EQ(message.wParam, 5u);
}

} // namespace
