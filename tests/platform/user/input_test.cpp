/*
 * Tests how raw mouse and key input turns into window messages. The tests feed input at screen
 * positions, then retrieve messages and look at the log that the fixture's window procedures fill.
 * Input is queued when it is fed, but WM_SETCURSOR is sent and the key state updated only when a
 * message is taken out, so the tests check the log and state between those two steps. The target
 * window is settled when the input is fed.
 */
#include "platform/user/input.h"
#include "user_fixture.h"

namespace {

using namespace win;
using usertest::Log;
using usertest::Logged;

// Sets up a top-level window at screen (100, 50) with a child at (10, 20) inside it, so the
// child's origin is screen (110, 70). The expected client coordinates follow from these: (125, 80)
// is (15, 10) in the child, and (300, 200) is (200, 150) in the top window. Messages from the
// setup are drained and cleared from the log.
class InputTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        top = TopLevel(RECT{100, 50, 420, 290});
        child = Child(top, RECT{10, 20, 110, 100});
        Drain();
        Log().clear();
    }

    // Keeps the mouse messages and WM_SETCURSOR in their logged order, so that other messages do
    // not disturb the comparisons.
    std::vector<Logged> Mouse() const {
        std::vector<Logged> mouse;
        for (const Logged& logged : Log()) {
            if (logged.message == WM_SETCURSOR ||
                (logged.message >= WM_MOUSEFIRST && logged.message <= WM_MOUSELAST)) {
                mouse.push_back(logged);
            }
        }
        return mouse;
    }

    HWND top;
    HWND child;
};

TEST_F(InputTest, SetCursorIsSentBeforeTheMouseMoveIsTaken) {
    input::MouseMove(POINT{125, 80});
    POINT position;
    ASSERT_TRUE(GetCursorPos(&position));
    // The cursor position changes at once, before any message is retrieved.
    EXPECT_EQ(position, (POINT{125, 80}));
    EXPECT_TRUE(Log().empty());
    MSG message;
    // Looking without removing sends nothing; the WM_SETCURSOR messages go out when the move is
    // taken.
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_TRUE(Log().empty());
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    // The child's default processing asks its parent first, on the child's behalf.
    ASSERT_EQ(Log().size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(Log()[i].window, i == 0 ? child : top);
        EXPECT_EQ(Log()[i].message, WM_SETCURSOR);
        // wParam names the window under the cursor, so it is the child in the parent's copy too.
        EXPECT_EQ(Log()[i].wParam, child.value);
        EXPECT_EQ(Log()[i].lParam, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
    }
    EXPECT_EQ(message.hwnd, child);
    EXPECT_EQ(message.message, WM_MOUSEMOVE);
    EXPECT_EQ(message.lParam, MAKELPARAM(15, 10));
    EXPECT_EQ(message.pt, (POINT{125, 80}));
    DispatchMessage(&message);
    // The move itself reaches the log only through dispatch.
    EXPECT_EQ(Log().back().message, WM_MOUSEMOVE);
}

TEST_F(InputTest, LeftPressMovesThenSetsCursorThenButtonDown) {
    // The press comes at a new position with no move fed before it, so a move is produced first.
    // The release at the same point adds no second one.
    input::MouseButton(input::Button::Left, input::Transition::Down, POINT{300, 200});
    input::MouseButton(input::Button::Left, input::Transition::Up, POINT{300, 200});
    Drain();
    std::vector<std::pair<UINT, LPARAM>> seen;
    for (const Logged& logged : Mouse()) {
        EXPECT_EQ(logged.window, top);
        seen.emplace_back(logged.message, logged.lParam);
    }
    const std::vector<std::pair<UINT, LPARAM>> expected = {
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)},
        {WM_MOUSEMOVE, MAKELPARAM(200, 150)},
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)},
        {WM_LBUTTONDOWN, MAKELPARAM(200, 150)},
        {WM_SETCURSOR, MAKELPARAM(HTCLIENT, WM_LBUTTONUP)},
        {WM_LBUTTONUP, MAKELPARAM(200, 150)},
    };
    EXPECT_EQ(seen, expected);
    const std::vector<Logged> mouse = Mouse();
    // The button flags give the state after the event: the press already carries MK_LBUTTON and
    // the release no longer does.
    EXPECT_EQ(mouse[3].wParam, MK_LBUTTON);
    EXPECT_EQ(mouse[5].wParam, 0u);
}

TEST_F(InputTest, MovesBetweenRetrievalsAreMerged) {
    input::MouseMove(POINT{120, 75});
    input::MouseMove(POINT{121, 76});
    input::MouseMove(POINT{122, 77});
    // Three moves over the child leave one entry with the last position: (122, 77) less the
    // child's origin (110, 70) is (12, 7). A move over a different window is kept apart.
    EXPECT_EQ(input::PendingInputCount(), 1u);
    input::MouseMove(POINT{300, 200}); // another window
    EXPECT_EQ(input::PendingInputCount(), 2u);
    Drain();
    std::vector<std::pair<HWND, LPARAM>> moves;
    for (const Logged& logged : Mouse()) {
        if (logged.message == WM_MOUSEMOVE) {
            moves.emplace_back(logged.window, logged.lParam);
        }
    }
    EXPECT_EQ(moves, (std::vector<std::pair<HWND, LPARAM>>{{child, MAKELPARAM(12, 7)},
                                                           {top, MAKELPARAM(200, 150)}}));
}

TEST_F(InputTest, InputOutsideEveryWindowOnlyMovesTheCursor) {
    input::MouseButton(input::Button::Left, input::Transition::Down, POINT{5, 5});
    EXPECT_EQ(input::PendingInputCount(), 0u);
    POINT position;
    GetCursorPos(&position);
    EXPECT_EQ(position, (POINT{5, 5}));
}

TEST_F(InputTest, KeysGoToTheFocusOrElseTheTopmostTopLevelWindow) {
    // Fed before the child has the focus. The message still goes to the top window after SetFocus,
    // so the target is not chosen anew at retrieval.
    input::Key('Q', input::Transition::Down);
    SetFocus(child);
    Log().clear();
    input::Key('Q', input::Transition::Up);
    MSG message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, top);
    EXPECT_EQ(message.message, WM_KEYDOWN);
    EXPECT_EQ(static_cast<DWORD>(message.lParam), 1u);
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, child);
    EXPECT_EQ(message.message, WM_KEYUP);
    // Repeat count 1 plus bits 30 and 31, which mark a key that was down and is now released. The
    // cast avoids comparing a negative LPARAM.
    EXPECT_EQ(static_cast<DWORD>(message.lParam), 0xC0000001u);
}

TEST_F(InputTest, KeyStateFollowsRetrievedKeys) {
    input::Key(VK_SHIFT, input::Transition::Down);
    // A pressed key reads as negative. The key is queued but not yet retrieved, so the state has
    // not changed.
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    Drain();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    input::Key(VK_SHIFT, input::Transition::Up);
    Drain();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
    // The low bit flips with each press; one press has left it at 1.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 1, 1);
}

TEST_F(InputTest, DisabledWindowsGetNoInput) {
    EnableWindow(top, 0);
    Log().clear();
    input::MouseButton(input::Button::Left, input::Transition::Down, POINT{125, 80});
    input::Key(VK_ESCAPE, input::Transition::Down);
    // The point lies over the enabled child, but its disabled parent blocks it as well. The later
    // count of 1 shows that this input is not delivered once the window is enabled again.
    EXPECT_EQ(Drain(), 0);
    EXPECT_TRUE(Log().empty());
    EnableWindow(top, 1);
    input::MouseMove(POINT{126, 80});
    EXPECT_EQ(Drain(), 1);
}

TEST_F(InputTest, CloseRequestPostsCloseToTopLevelWindowsOnly) {
    input::Close(child);
    EXPECT_EQ(Drain(), 0);
    input::Close(top);
    Drain();
    EXPECT_FALSE(IsWindow(top));
}

// Answers WM_SETCURSOR with 1, which stops the child's default handling. It logs that message
// itself, since DefWindowProc writes nothing to the log.
LRESULT ParentTakesCursor(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SETCURSOR) {
        Log().push_back(Logged{window, message, wParam, lParam});
        return 1;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(InputTest, DefaultCursorHandlingAsksTheParentThenSetsTheClassCursor) {
    HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
    WNDCLASS withCursor;
    withCursor.lpfnWndProc = DefWindowProc;
    withCursor.lpszClassName = "WithCursor";
    withCursor.hCursor = arrow;
    ASSERT_NE(RegisterClass(&withCursor), 0);
    WNDCLASS grabbing;
    grabbing.lpfnWndProc = ParentTakesCursor;
    grabbing.lpszClassName = "Grabbing";
    ASSERT_NE(RegisterClass(&grabbing), 0);

    // A child without a class cursor shows its parent's.
    HWND parent = TopLevel(RECT{500, 0, 600, 100}, WS_VISIBLE, "WithCursor");
    HWND inner = Child(parent, RECT{0, 0, 50, 50});
    Drain();
    // Starts from no cursor, so the arrow seen below must come from handling this move.
    SetCursor(nullptr);
    Log().clear();
    input::MouseMove(POINT{510, 10});
    MSG message;
    ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(message.hwnd, inner);
    EXPECT_EQ(GetCursor(), arrow);
    // The default handling returns 0 even when it has set the class cursor; only a nonzero answer
    // stops a child.
    EXPECT_EQ(SendMessage(parent, WM_SETCURSOR, parent.value, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
              0);

    // A parent that answers TRUE decides for the child.
    HWND grabber = TopLevel(RECT{700, 0, 800, 100}, WS_VISIBLE, "Grabbing");
    HWND grabbed = Child(grabber, RECT{0, 0, 50, 50}, WS_CHILD | WS_VISIBLE, 0, "WithCursor");
    Drain();
    SetCursor(nullptr);
    Log().clear();
    input::MouseMove(POINT{710, 10});
    Drain();
    // The child's class has the arrow, but the parent's answer of 1 comes first, so it is never
    // set.
    EXPECT_FALSE(GetCursor());
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].window, grabber);
    EXPECT_EQ(Log()[0].wParam, grabbed.value);

    // A class without a cursor sets none.
    input::MouseMove(POINT{125, 80});
    Drain();
    EXPECT_FALSE(GetCursor());
    // The windows must be gone first, as a class with living windows cannot be unregistered.
    ResetWindowSystem();
    EXPECT_TRUE(UnregisterClass("WithCursor", nullptr));
    EXPECT_TRUE(UnregisterClass("Grabbing", nullptr));
}

} // namespace
