/*
 * Checks how a window's update area grows, shrinks and turns into WM_PAINT. Invalidating and
 * validating change one pending rectangle per window, which the tests read back without erasing.
 * Painting is then set off through the queue by Drain, at once by UpdateWindow, or by calling
 * BeginPaint directly, and the shared log shows which messages arrived and in what order. A new
 * visible window already has an update pending, so tests that need an empty start validate or
 * drain first.
 */
#include "platform/user/rect.h"
#include "user_fixture.h"

namespace {

using namespace win;
using usertest::Log;

class PaintTest : public usertest::UserTest {
protected:
    RECT Update(HWND window) {
        // Starts from -1 so that an empty result of all zeros can only come from GetUpdateRect.
        RECT rect{-1, -1, -1, -1};
        GetUpdateRect(window, &rect, 0);
        return rect;
    }
};

TEST_F(PaintTest, ANewVisibleWindowNeedsPaintingOnce) {
    HWND top = TopLevel(RECT{0, 0, 64, 32});
    EXPECT_TRUE(GetUpdateRect(top, nullptr, 0));
    EXPECT_EQ(Update(top), (RECT{0, 0, 64, 32}));
    Drain();
    // Showing a window also erases it: default painting sends WM_ERASEBKGND.
    EXPECT_EQ(MessagesOf(top, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_FALSE(GetUpdateRect(top, nullptr, 0));
    EXPECT_EQ(Update(top), (RECT{0, 0, 0, 0}));
}

TEST_F(PaintTest, InvalidationAccumulatesABoundingRectangleClippedToTheClient) {
    HWND top = TopLevel(RECT{0, 0, 100, 80});
    ValidateRect(top, nullptr);
    RECT a{10, 10, 20, 20};
    RECT b{50, 5, 60, 15};
    RECT outside{90, 70, 200, 200};
    InvalidateRect(top, &a, 0);
    InvalidateRect(top, &b, 0);
    // The bounding box of both: left 10 from a, top 5 from b, right 60 from b, bottom 20 from a.
    // It also takes in the space between them.
    EXPECT_EQ(Update(top), (RECT{10, 5, 60, 20}));
    InvalidateRect(top, &outside, 0);
    // The union would reach (200, 200); the client area cuts it to (100, 80).
    EXPECT_EQ(Update(top), (RECT{10, 5, 100, 80}));
    RECT beyond{150, 150, 160, 160};
    ValidateRect(top, nullptr);
    InvalidateRect(top, &beyond, 0);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, 0));
}

TEST_F(PaintTest, ValidatingPartOfTheUpdateShrinksItWhereTheRestIsARectangle) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    struct Case {
        RECT validated;
        RECT remaining;
    };
    // The update is (10, 10) to (90, 90). A validated band must span it fully in one direction to
    // move an edge: the first covers x from 0 to 100 and so moves the top from 10 to 30.
    const Case cases[] = {
        {{0, 0, 100, 30}, {10, 30, 90, 90}},   // the top band
        {{0, 50, 100, 100}, {10, 10, 90, 50}}, // the bottom band
        {{0, 0, 40, 100}, {40, 10, 90, 90}},   // the left band
        {{60, 0, 100, 100}, {10, 10, 60, 90}}, // the right band
        {{20, 20, 30, 30}, {10, 10, 90, 90}},  // a hole: kept whole
        {{0, 0, 100, 100}, {0, 0, 0, 0}},      // everything
    };
    for (const Case& c : cases) {
        // Drops what the previous case left, which would otherwise be merged into the next update.
        ValidateRect(top, nullptr);
        RECT update{10, 10, 90, 90};
        InvalidateRect(top, &update, 0);
        ValidateRect(top, &c.validated);
        EXPECT_EQ(Update(top), c.remaining) << c.validated.left << "," << c.validated.top;
    }
}

TEST_F(PaintTest, InvalidatingAParentInvalidatesWhatItsChildrenCover) {
    HWND top = TopLevel(RECT{0, 0, 100, 100});
    HWND child = Child(top, RECT{20, 20, 60, 60});
    HWND clipping = TopLevel(RECT{0, 0, 100, 100}, WS_VISIBLE | WS_CLIPCHILDREN);
    HWND sheltered = Child(clipping, RECT{20, 20, 60, 60});
    Drain();
    RECT area{0, 0, 30, 30};
    InvalidateRect(top, &area, 0);
    InvalidateRect(clipping, &area, 0);
    // The area ends at (30, 30) in the parent and the child starts at (20, 20), which leaves 10 by
    // 10 in child coordinates. WS_CLIPCHILDREN keeps the other child out.
    EXPECT_EQ(Update(child), (RECT{0, 0, 10, 10}));
    EXPECT_FALSE(GetUpdateRect(sheltered, nullptr, 0));
}

TEST_F(PaintTest, HiddenWindowsArePaintedWhenShown) {
    HWND top = TopLevel(RECT{0, 0, 50, 50}, 0);
    HWND child = Child(top, RECT{0, 0, 10, 10});
    InvalidateRect(top, nullptr, 0);
    // Invalidating a hidden window leaves nothing pending; the update painted later comes from
    // ShowWindow.
    EXPECT_FALSE(GetUpdateRect(top, nullptr, 0));
    EXPECT_EQ(Drain(), 0);
    ShowWindow(top, SW_SHOW);
    // Cleared after showing, so the first entry in the log is the first paint.
    Log().clear();
    Drain();
    EXPECT_EQ(MessagesOf(top, {WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
    EXPECT_EQ(MessagesOf(child, {WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
    // The parent is painted before its child.
    EXPECT_EQ(Log()[0].window, top);
}

TEST_F(PaintTest, UpdateWindowPaintsAtOnceOnlyWhenThereIsSomethingToPaint) {
    HWND top = TopLevel(RECT{0, 0, 50, 50});
    HWND child = Child(top, RECT{0, 0, 10, 10});
    Log().clear();
    // The paint messages are in the log as soon as the call returns, for the child as well, with
    // no message taken from the queue.
    EXPECT_TRUE(UpdateWindow(top));
    EXPECT_EQ(MessagesOf(top, {WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
    EXPECT_EQ(MessagesOf(child, {WM_ERASEBKGND}), (std::vector<UINT>{WM_PAINT}));
    Log().clear();
    UpdateWindow(top);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Drain(), 0);
    EXPECT_FALSE(UpdateWindow(HWND()));
}

// Skips default processing for WM_PAINT, so BeginPaint is never reached and the update stays
// pending.
LRESULT NeverValidates(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PAINT) {
        Log().push_back(usertest::Logged{window, message, wParam, lParam});
        return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}

TEST_F(PaintTest, BeginPaintValidatesAndReportsTheUpdateRectangle) {
    HWND top = TopLevel(RECT{0, 0, 50, 50});
    ValidateRect(top, nullptr);
    RECT area{5, 6, 7, 8};
    InvalidateRect(top, &area, 1);
    PAINTSTRUCT paint;
    BeginPaint(top, &paint);
    EXPECT_EQ(paint.rcPaint, area);
    EndPaint(top, &paint);
    EXPECT_FALSE(GetUpdateRect(top, nullptr, 0));
    // Invalidating with the erase flag makes BeginPaint send WM_ERASEBKGND. There is no WM_PAINT,
    // because the test called BeginPaint itself.
    EXPECT_EQ(MessagesOf(top, {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW}),
              (std::vector<UINT>{WM_ERASEBKGND}));
}

TEST_F(PaintTest, AWindowThatNeverValidatesIsPaintedAgainAndAgain) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = NeverValidates;
    windowClass.lpszClassName = "NeverValidates";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND top = TopLevel(RECT{0, 0, 10, 10}, WS_VISIBLE, "NeverValidates");
    MSG message;
    for (int i = 0; i < 3; ++i) {
        // Removing WM_PAINT does not clear the update, so the next PeekMessage finds the message
        // again.
        ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, WM_PAINT);
        DispatchMessage(&message);
    }
    EXPECT_EQ(MessagesOf(top).size(), 3u);
    // The window has to go before its class can be unregistered.
    ResetWindowSystem();
    UnregisterClass("NeverValidates", nullptr);
}

} // namespace
