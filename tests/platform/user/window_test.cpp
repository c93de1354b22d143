/*
 * Exercises the window calls end to end: creation and its refusal, class registration, geometry,
 * hit testing, destruction, window longs, visibility and focus. Most tests make windows, act on
 * them and then compare return values with the messages that the window procedures appended to the
 * shared Log(). Many clear that log just before the step under test, so messages from setting up
 * do not count. Refusing, DestroysParentOnDestroy and Substitute are procedures with special
 * behaviour, and the globals seenAtNcCreate and substituteSaw carry what two of them saw back to
 * the tests.
 */
#include "platform/user/rect.h"
#include "user_fixture.h"

namespace {

using namespace win;
using usertest::Log;
using usertest::Logged;

class WindowTest : public usertest::UserTest {};

TEST_F(WindowTest, CreationSendsNcCreateCreateSizeMoveThenShows) {
    int parameter = 0;
    HWND window = CreateWindow(usertest::kLoggingClass, "Title", WS_VISIBLE, 30, 40, 200, 100,
                               nullptr, nullptr, nullptr, &parameter);
    ASSERT_TRUE(window);
    EXPECT_EQ(MessagesOf(window),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}));
    // Entries 2 and 3 are WM_SIZE and WM_MOVE in the order checked above. The low word holds the
    // width or x and the high word the height or y.
    EXPECT_EQ(Log()[2].lParam, MAKELPARAM(200, 100));
    EXPECT_EQ(Log()[3].lParam, MAKELPARAM(30, 40));
    char text[16];
    // The count leaves out the terminating null, so "Title" gives 5.
    EXPECT_EQ(GetWindowText(window, text, sizeof text), 5);
    EXPECT_STREQ(text, "Title");
    // A buffer of 3 has room for two characters and the null, so the text is cut to "Ti" and the
    // count is that of the characters copied.
    EXPECT_EQ(GetWindowText(window, text, 3), 2);
    EXPECT_STREQ(text, "Ti");
    EXPECT_TRUE(IsWindowVisible(window));
}

// Values copied out of the CREATESTRUCT, because the pointer in lParam is only good while the
// message is being handled.
struct CreationRecord {
    void* parameter = nullptr;
    int cx = 0;
    int cy = 0;
    HWND parent;
    LONG style = 0;
};
// Overwritten at each WM_NCCREATE that Refusing gets, so it describes the latest creation and must
// be read before the next one.
CreationRecord seenAtNcCreate;
// The creation parameter selects the behaviour: 1 refuses at WM_NCCREATE, 2 refuses at WM_CREATE,
// and other values go through to DefWindowProc. Logging comes first, so a refused message is still
// in the log.
LRESULT Refusing(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Logged{window, message, wParam, lParam});
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
        seenAtNcCreate = {create->lpCreateParams, create->cx, create->cy, create->hwndParent,
                          create->style};
        // The two messages refuse with different values: 0 stops WM_NCCREATE, while WM_CREATE
        // takes 0 as consent and needs -1 to stop.
        if (create->lpCreateParams == reinterpret_cast<void*>(1)) {
            return 0;
        }
    }
    if (message == WM_CREATE && reinterpret_cast<const CREATESTRUCT*>(lParam)->lpCreateParams ==
                                    reinterpret_cast<void*>(2)) {
        return -1;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, CreationFailsWhenNcCreateOrCreateRefuses) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = Refusing;
    windowClass.lpszClassName = "Refusing";
    ASSERT_NE(RegisterClass(&windowClass), 0);

    HWND parent = TopLevel();
    Log().clear();
    // The class was registered as "Refusing" and is found as "refusing", since class names ignore
    // case. For a WS_CHILD window the menu argument is the child's id, which is why HMENU(9) reads
    // back as GWL_ID 9.
    HWND accepted = CreateWindow("refusing", "", WS_CHILD, 1, 2, 30, 40, parent, HMENU(9), nullptr,
                                 reinterpret_cast<void*>(3));
    ASSERT_TRUE(accepted);
    EXPECT_EQ(seenAtNcCreate.parameter, reinterpret_cast<void*>(3));
    EXPECT_EQ(seenAtNcCreate.cx, 30);
    EXPECT_EQ(seenAtNcCreate.cy, 40);
    EXPECT_EQ(seenAtNcCreate.parent, parent);
    EXPECT_EQ(GetWindowLong(accepted, GWL_ID), 9);

    Log().clear();
    EXPECT_FALSE(CreateWindow("Refusing", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(1)));
    // A window refused at WM_NCCREATE never saw WM_CREATE, so it gets WM_NCDESTROY without a
    // WM_DESTROY. CreateWindow returned null, so the log is the only source of the handle.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].message, WM_NCCREATE);
    EXPECT_EQ(Log()[1].message, WM_NCDESTROY);
    EXPECT_FALSE(IsWindow(Log()[0].window));

    Log().clear();
    EXPECT_FALSE(CreateWindow("Refusing", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr,
                              reinterpret_cast<void*>(2)));
    // Refusal at WM_CREATE comes one step later and runs the full teardown, with WM_DESTROY before
    // WM_NCDESTROY.
    EXPECT_EQ(MessagesOf(Log()[0].window),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(IsWindow(Log()[0].window));

    // The accepted window still exists, and a class with live windows cannot be unregistered. The
    // reset removes the windows but leaves the class registered, as the next line needs.
    ResetWindowSystem();
    EXPECT_TRUE(UnregisterClass("Refusing", nullptr));
}

TEST_F(WindowTest, CreationIsRefusedForUnknownClassOrBadParent) {
    HWND parent = TopLevel();
    EXPECT_FALSE(
        CreateWindow("NoSuchClass", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
    // WS_CHILD demands a parent, so a null one is refused.
    EXPECT_FALSE(CreateWindow(usertest::kLoggingClass, "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr,
                              nullptr, nullptr));
    // Flipping one bit of a live handle gives a value that names no window, and it must not be
    // mistaken for the parent.
    EXPECT_FALSE(CreateWindow(usertest::kLoggingClass, "", WS_CHILD, 0, 0, 10, 10,
                              HWND(parent.value ^ 0x00100000), nullptr, nullptr, nullptr));
    EXPECT_FALSE(CreateWindow(nullptr, "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr));
}

TEST_F(WindowTest, ClassesRegisterOncePerModuleAndUnregisterOnlyWhenUnused) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = usertest::LoggingProcedure;
    windowClass.lpszClassName = "Once";
    ATOM atom = RegisterClass(&windowClass);
    EXPECT_NE(atom, 0);
    EXPECT_EQ(RegisterClass(&windowClass), 0);
    // Differs from the system class "BUTTON" only in case, so it counts as a name already taken.
    windowClass.lpszClassName = "button";
    EXPECT_EQ(RegisterClass(&windowClass), 0);
    windowClass.lpszClassName = "NoProcedure";
    windowClass.lpfnWndProc = nullptr;
    EXPECT_EQ(RegisterClass(&windowClass), 0);
    EXPECT_EQ(RegisterClass(nullptr), 0);

    // The atom from RegisterClass stands in for the class name when wrapped in MAKEINTRESOURCE.
    HWND byAtom =
        CreateWindow(MAKEINTRESOURCE(atom), "", 0, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(byAtom);
    // Fails while byAtom exists. Once that window is destroyed the same call succeeds, in any case
    // of letters, and a further call fails because the class is gone.
    EXPECT_FALSE(UnregisterClass("Once", nullptr));
    DestroyWindow(byAtom);
    EXPECT_TRUE(UnregisterClass("ONCE", nullptr));
    EXPECT_FALSE(UnregisterClass("Once", nullptr));
    EXPECT_FALSE(UnregisterClass("BUTTON", nullptr));
}

TEST_F(WindowTest, TheSystemButtonClassMakesHiddenChildren) {
    HWND parent = TopLevel();
    HWND button = CreateWindow("BUTTON", "", WS_CHILD | BS_PUSHBUTTON, 0, 0, 10, 10, parent,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(button);
    // Empties the queue first, so that the count of 1 below is the posted message alone.
    Drain();
    EXPECT_EQ(GetParent(button), parent);
    // The style has no WS_VISIBLE, so the button stays hidden, yet it still takes posted messages.
    EXPECT_FALSE(IsWindowVisible(button));
    EXPECT_TRUE(PostMessage(button, WM_USER + 1, 1, 2));
    EXPECT_EQ(Drain(), 1);
}

TEST_F(WindowTest, GeometryOfNestedWindowsOnTheVirtualScreen) {
    HWND top = TopLevel(RECT{100, 50, 420, 290});
    HWND child = Child(top, RECT{10, 20, 110, 100});
    HWND grandchild = Child(child, RECT{5, 5, 25, 15});
    RECT rect;
    ASSERT_TRUE(GetWindowRect(grandchild, &rect));
    // Each rectangle is relative to its parent, so the origins add up: 100 + 10 + 5 = 115 and 50 +
    // 20 + 5 = 75. The size of 20 by 10 then gives 135 and 85.
    EXPECT_EQ(rect, (RECT{115, 75, 135, 85}));
    ASSERT_TRUE(GetClientRect(grandchild, &rect));
    EXPECT_EQ(rect, (RECT{0, 0, 20, 10}));
    ASSERT_TRUE(GetWindowRect(top, &rect));
    EXPECT_EQ(rect, (RECT{100, 50, 420, 290}));

    POINT point{1, 2};
    ASSERT_TRUE(ClientToScreen(child, &point));
    // The child's origin on the screen is (110, 70), and adding (1, 2) gives (111, 72).
    EXPECT_EQ(point, (POINT{111, 72}));
    ASSERT_TRUE(ScreenToClient(grandchild, &point));
    // The same point goes back relative to the grandchild's origin (115, 75): 111 - 115 = -4 and
    // 72 - 75 = -3. Points outside a window are converted too, not clamped.
    EXPECT_EQ(point, (POINT{-4, -3}));

    MoveWindow(top, 0, 0, 320, 240, 0);
    ASSERT_TRUE(GetWindowRect(grandchild, &rect));
    // Moving the top window by (-100, -50) carries its descendants along: 115 - 100 = 15 and 75 -
    // 50 = 25.
    EXPECT_EQ(rect, (RECT{15, 25, 35, 35}));
    EXPECT_FALSE(GetWindowRect(HWND(), &rect));
    EXPECT_FALSE(GetWindowRect(top, nullptr));
}

TEST_F(WindowTest, WindowFromPointFindsTheDeepestShownEnabledWindow) {
    HWND top = TopLevel(RECT{100, 50, 420, 290});
    HWND child = Child(top, RECT{10, 20, 110, 100});
    HWND grandchild = Child(child, RECT{5, 5, 25, 15});
    // On the screen this covers x 300 to 400 and y 50 to 150, and the disabled window x 300 to 400
    // and y 200 to 250. Points in either fall through to top.
    HWND hidden = Child(top, RECT{200, 0, 300, 100}, WS_CHILD);
    HWND disabled = Child(top, RECT{200, 150, 300, 200}, WS_CHILD | WS_VISIBLE | WS_DISABLED);
    struct Case {
        POINT point;
        HWND expected;
    };
    // Right and bottom edges are outside a window. The grandchild covers x 115 to 135, so 134 hits
    // it and 135 already hits the child; the child ends at (210, 150), which belongs to top. A
    // point outside every window gives null.
    const Case cases[] = {
        {{116, 76}, grandchild}, {{134, 84}, grandchild}, {{135, 84}, child}, {{110, 70}, child},
        {{209, 149}, child},     {{210, 150}, top},       {{350, 100}, top},  {{320, 210}, top},
        {{99, 50}, nullptr},     {{420, 100}, nullptr},
    };
    (void)hidden;
    (void)disabled;
    for (const Case& c : cases) {
        EXPECT_EQ(WindowFromPoint(c.point), c.expected) << c.point.x << "," << c.point.y;
    }
}

TEST_F(WindowTest, LaterTopLevelWindowsAreAboveEarlierOnes) {
    HWND below = TopLevel(RECT{0, 0, 100, 100});
    HWND above = TopLevel(RECT{50, 50, 150, 150});
    // (75, 75) lies in both rectangles, so the answer depends on stacking alone. Hiding the upper
    // window below uncovers the lower one at the same point.
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), above);
    EXPECT_EQ(WindowFromPoint(POINT{25, 25}), below);
    ShowWindow(above, SW_HIDE);
    EXPECT_EQ(WindowFromPoint(POINT{75, 75}), below);
}

TEST_F(WindowTest, DestroyingSendsDestroyParentFirstAndNcDestroyChildFirst) {
    HWND top = TopLevel();
    HWND child = Child(top, RECT{0, 0, 10, 10});
    HWND grandchild = Child(child, RECT{0, 0, 5, 5});
    Log().clear();
    ASSERT_TRUE(DestroyWindow(top));
    std::vector<std::pair<HWND, UINT>> order;
    // Keeps just the two destruction messages, so other messages sent during the teardown do not
    // disturb the comparison.
    for (const Logged& logged : Log()) {
        if (logged.message == WM_DESTROY || logged.message == WM_NCDESTROY) {
            order.emplace_back(logged.window, logged.message);
        }
    }
    // WM_DESTROY travels down while the descendants still exist, and WM_NCDESTROY comes back up,
    // so a parent gets its last message after its children have had theirs.
    const std::vector<std::pair<HWND, UINT>> expected = {
        {top, WM_DESTROY},          {child, WM_DESTROY},   {grandchild, WM_DESTROY},
        {grandchild, WM_NCDESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY},
    };
    EXPECT_EQ(order, expected);
    for (HWND window : {top, child, grandchild}) {
        EXPECT_FALSE(IsWindow(window));
    }
    EXPECT_FALSE(DestroyWindow(top));
}

TEST_F(WindowTest, ADestroyedHandleIsStaleEvenWhenItsSlotIsReused) {
    HWND top = TopLevel();
    HWND child = Child(top, RECT{0, 0, 10, 10});
    ASSERT_TRUE(PostMessage(child, WM_USER, 1, 0));
    ASSERT_TRUE(PostMessage(top, WM_USER, 2, 0));
    ASSERT_EQ(SetTimer(top, 5, 10, nullptr), 5u);
    ASSERT_EQ(SetTimer(child, 6, 10, nullptr), 6u);
    // Destroying top takes the child with it, along with the queued messages and timers set up
    // above for both.
    DestroyWindow(top);
    Log().clear();

    // Makes and destroys windows one at a time, so freed slots have many chances to be used again.
    // Even then a new handle must not equal an old one, or stale handles would reach the wrong
    // window.
    for (int i = 0; i < 100; ++i) {
        HWND other = TopLevel(RECT{0, 0, 1, 1}, 0);
        ASSERT_NE(other, top);
        ASSERT_NE(other, child);
        DestroyWindow(other);
    }
    Log().clear();
    // Far beyond the timers' period of 10, so a surviving timer would be due. Drain returning 0
    // shows that neither timers nor posted messages outlived their windows.
    clock.Advance(1000);
    EXPECT_EQ(Drain(), 0);
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(PostMessage(top, WM_USER, 0, 0));
    EXPECT_EQ(SendMessage(top, WM_USER, 0, 0), 0);
    EXPECT_EQ(SetTimer(top, 5, 10, nullptr), 0u);
    EXPECT_FALSE(KillTimer(top, 5));
    EXPECT_FALSE(ShowWindow(child, SW_SHOW));
    EXPECT_EQ(GetWindowLong(top, GWL_WNDPROC), 0);
    // Not one of the calls on stale handles above reached a window procedure.
    EXPECT_TRUE(Log().empty());
}

// Re-enters the window system from inside WM_DESTROY. Destroying the parent would normally destroy
// this window as well, although its own destruction is already under way.
LRESULT DestroysParentOnDestroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Log().push_back(Logged{window, message, wParam, lParam});
    if (message == WM_DESTROY) {
        DestroyWindow(GetParent(window));
        SetTimer(window, 1, 10, nullptr);
        PostMessage(window, WM_USER, 0, 0);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(WindowTest, ReentrantDestructionFromAHandlerIsSafe) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DestroysParentOnDestroy;
    windowClass.lpszClassName = "DestroysParent";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    // The child's WM_DESTROY handler destroys its parent, then sets a timer and posts to
    // itself while it is going.
    HWND top = TopLevel();
    HWND child = Child(top, RECT{0, 0, 10, 10}, WS_CHILD, 0, "DestroysParent");
    // Clears what creation left in the queue, so the later count of 0 speaks only of what the
    // handler set and posted.
    Drain();
    ASSERT_TRUE(DestroyWindow(child));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_FALSE(IsWindow(top));
    // The handler's timer had a period of 10 and would be due by now if it had been kept.
    clock.Advance(100);
    EXPECT_EQ(Drain(), 0);

    // The parent is being destroyed when the child's handler asks for it again.

    HWND second = TopLevel();
    HWND destroying = Child(second, RECT{0, 0, 10, 10}, WS_CHILD, 0, "DestroysParent");
    ASSERT_TRUE(DestroyWindow(second));
    EXPECT_FALSE(IsWindow(second));
    EXPECT_FALSE(IsWindow(destroying));
    ResetWindowSystem();
    EXPECT_TRUE(UnregisterClass("DestroysParent", nullptr));
}

TEST_F(WindowTest, WindowLongsReadAndReplace) {
    HWND top = TopLevel();
    HWND child = Child(top, RECT{0, 0, 10, 10}, WS_CHILD | WS_VISIBLE, 77);
    EXPECT_EQ(GetWindowLong(child, GWL_ID), 77);
    // SetWindowLong returns the value it replaces, here the id 77 given at creation.
    EXPECT_EQ(SetWindowLong(child, GWL_ID, 78), 77);
    EXPECT_EQ(GetWindowLong(child, GWL_ID), 78);
    // User data starts as 0, so the first replacement returns 0.
    EXPECT_EQ(SetWindowLong(child, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLong(child, GWL_USERDATA), 1234);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
    // The child bit stays as the window was created.
    SetWindowLong(child, GWL_STYLE, WS_VISIBLE);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(child, GWL_STYLE)), WS_CHILD | WS_VISIBLE);
    EXPECT_EQ(GetWindowLong(child, GWL_WNDPROC),
              reinterpret_cast<LONG_PTR>(&usertest::LoggingProcedure));
    // A null procedure is refused: the call returns 0 and the old procedure stays, since a window
    // without one could not handle messages.
    EXPECT_EQ(SetWindowLong(child, GWL_WNDPROC, 0), 0);
    EXPECT_EQ(GetWindowLong(child, GWL_WNDPROC),
              reinterpret_cast<LONG_PTR>(&usertest::LoggingProcedure));
    EXPECT_EQ(GetWindowLong(child, 12345), 0);
}

// A substitute procedure as a plug-in installs one: it handles WM_USER itself and passes
// everything else to the procedure it replaced, kept in the window's user data.
std::vector<std::pair<HWND, UINT>> substituteSaw;
LRESULT Substitute(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    substituteSaw.emplace_back(window, message);
    if (message == WM_USER) {
        return 42;
    }
    // Looked up for each window, so one substitute can serve several windows whose earlier
    // procedures differ.
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLong(window, GWL_USERDATA));
    return CallWindowProc(previous, window, message, wParam, lParam);
}

TEST_F(WindowTest, SubstitutedProcedurePassesOnAndIsRestored) {
    HWND first = TopLevel();
    HWND second = TopLevel();
    substituteSaw.clear();
    for (HWND window : {first, second}) {
        LONG_PTR previous =
            SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&Substitute));
        EXPECT_EQ(previous, reinterpret_cast<LONG_PTR>(&usertest::LoggingProcedure));
        // Has to come before any message other than WM_USER arrives, because until then Substitute
        // would read 0 as the procedure to pass it on to.
        SetWindowLong(window, GWL_USERDATA, previous);
    }
    Log().clear();
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 42);
    EXPECT_EQ(SendMessage(second, WM_USER + 1, 0, 0), 0);
    EXPECT_EQ(SendMessage(first, WM_USER + 2, 0, 0), 0);
    // WM_USER ended in Substitute with 42, so the logging procedure saw only the second message to
    // this window.
    EXPECT_EQ(MessagesOf(first), (std::vector<UINT>{WM_USER + 2}));
    EXPECT_EQ(MessagesOf(second), (std::vector<UINT>{WM_USER + 1}));
    EXPECT_EQ(substituteSaw.size(), 3u);

    // Puts the saved procedure back. The value returned is the substitute just removed, and
    // WM_USER then gives 0 from the old procedure instead of 42.
    EXPECT_EQ(SetWindowLong(first, GWL_WNDPROC, GetWindowLong(first, GWL_USERDATA)),
              reinterpret_cast<LONG_PTR>(&Substitute));
    substituteSaw.clear();
    Log().clear();
    EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
    EXPECT_TRUE(substituteSaw.empty());
    EXPECT_EQ(MessagesOf(first), (std::vector<UINT>{WM_USER}));
}

TEST_F(WindowTest, DefaultProcessingOfCloseDestroys) {
    HWND top = TopLevel();
    // The message is posted, not sent, so the window lives until Drain dispatches it.
    PostMessage(top, WM_CLOSE, 0, 0);
    Drain();
    EXPECT_FALSE(IsWindow(top));
}

TEST_F(WindowTest, ShowWindowReturnsThePreviousStateAndSendsShowWindow) {
    HWND top = TopLevel(RECT{0, 0, 10, 10}, 0);
    EXPECT_FALSE(IsWindowVisible(top));
    Log().clear();
    // The result is the visibility before the call: false for the hidden window, then true because
    // it is already shown.
    EXPECT_FALSE(ShowWindow(top, SW_SHOW));
    EXPECT_TRUE(ShowWindow(top, SW_SHOWNORMAL));
    EXPECT_TRUE(IsWindowVisible(top));
    HWND child = Child(top, RECT{0, 0, 5, 5});
    EXPECT_TRUE(IsWindowVisible(child));
    EXPECT_TRUE(ShowWindow(top, SW_HIDE));
    // The child was not hidden itself; a window counts as visible only while its ancestors are
    // shown too.
    EXPECT_FALSE(IsWindowVisible(child));
    // Three calls give two messages, because showing a window that is already visible sends none.
    // WM_PAINT is left out of the list.
    EXPECT_EQ(MessagesOf(top, {WM_PAINT}), (std::vector<UINT>{WM_SHOWWINDOW, WM_SHOWWINDOW}));
}

TEST_F(WindowTest, FocusMovesWithKillAndSetFocus) {
    HWND top = TopLevel();
    HWND a = Child(top, RECT{0, 0, 5, 5});
    HWND b = Child(top, RECT{5, 0, 10, 5});
    // No window had the focus before, so the previous one is null.
    EXPECT_FALSE(SetFocus(a));
    Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(GetFocus(), b);
    // Exactly two messages: the old window loses the focus before the new one gains it, and
    // WM_SETFOCUS names the loser in wParam.
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].window, a);
    EXPECT_EQ(Log()[0].message, WM_KILLFOCUS);
    EXPECT_EQ(Log()[1].window, b);
    EXPECT_EQ(Log()[1].message, WM_SETFOCUS);
    EXPECT_EQ(Log()[1].wParam, a.value);
    // Destroying the window with the focus leaves no window focused; it does not go back to a.
    DestroyWindow(b);
    EXPECT_FALSE(GetFocus());
    EnableWindow(a, 1);
    SetFocus(a);
    // EnableWindow returns whether the window was disabled before: false here, true in the last
    // call. Disabling the focused window also takes its focus away.
    EXPECT_FALSE(EnableWindow(a, 0));
    EXPECT_FALSE(GetFocus());
    EXPECT_TRUE(EnableWindow(a, 1));
}

} // namespace
