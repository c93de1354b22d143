/*
 * Drives a canvas display from both sides: GDI drawing has to appear in its RGBA pixels, dirty
 * rectangle and present count, and pointer and key calls made on it have to come out as window
 * messages. The fixture installs a virtual clock and the canvas, then creates a visible window
 * whose procedure notes certain input messages in a list shared by the tests. Input waits in the
 * queue until Pump dispatches it, so a test pumps before it reads that list.
 */
#include "platform/backends/canvas_display.h"
#include "platform/gdi/gdi.h"
#include "platform/user/clock.h"
#include "platform/user/reset.h"
#include "platform/user/user.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace win;

struct Heard {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Heard&, const Heard&) = default;
};

// The window procedure is a plain function and cannot reach the fixture, so the list is static. It
// outlives each test, which is why SetUp clears it.
std::vector<Heard>& HeardMessages() {
    static std::vector<Heard> heard;
    return heard;
}

// Only these five messages are noted, which keeps paint and activation traffic out of the expected
// order. Noted or not, each message goes on to DefWindowProc.
LRESULT Listening(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONUP || message == WM_MOUSEMOVE ||
        message == WM_KEYDOWN || message == WM_RBUTTONDOWN) {
        HeardMessages().push_back({message, wParam, lParam});
    }
    return DefWindowProc(window, message, wParam, lParam);
}

class CanvasDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        HeardMessages().clear();
        previousClock = SetClock(&clock);
        // The canvas has to be in place before CreateWindow, since the tests expect it to show
        // this window without being told to.
        previousDisplay = SetDisplayBackend(&canvas);
        WNDCLASS windowClass;
        windowClass.lpfnWndProc = Listening;
        windowClass.lpszClassName = "CanvasListener";
        RegisterClass(&windowClass);
        window = CreateWindow("CanvasListener", "movie", WS_VISIBLE, 100, 50, 64, 48, nullptr,
                              nullptr, nullptr, nullptr);
        ASSERT_TRUE(window);
        // Clears the queue of messages left by creating the window, so that a test's own input
        // comes first.
        Pump();
    }
    void TearDown() override {
        // The window system is reset while the canvas and clock are still installed. Both are
        // members of the fixture and die after this, so the earlier ones must be back by then.
        ResetWindowSystem();
        SetDisplayBackend(previousDisplay);
        SetClock(previousClock);
    }
    static void Pump() {
        MSG message;
        // PeekMessage returns false on an empty queue, where GetMessage would wait for more.
        while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    void Fill(HWND target, RECT area, COLORREF colour) {
        HDC dc = GetDC(target);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &area, brush);
        ReleaseDC(target, dc);
        DeleteObject(brush);
    }
    // Rows follow each other without padding, four bytes to a pixel: in a 64-wide canvas (2, 3)
    // starts at byte (3 * 64 + 2) * 4 = 776. Nothing checks the range, so x and y must lie on the
    // canvas.
    const uint8_t* PixelAt(int x, int y) const {
        return canvas.Rgba() + (static_cast<size_t>(y) * canvas.Width() + x) * 4;
    }

    VirtualClock clock{0};
    CanvasDisplay canvas;
    Clock* previousClock = nullptr;
    DisplayBackend* previousDisplay = nullptr;
    HWND window;
};

TEST_F(CanvasDisplayTest, PresentsBecomeOpaqueRgbaAndOneDirtyRectangle) {
    EXPECT_EQ(canvas.ShownWindow(), window);
    ASSERT_EQ(canvas.Width(), 64);
    ASSERT_EQ(canvas.Height(), 48);
    ASSERT_NE(canvas.Rgba(), nullptr);
    // Drops the area left dirty by the window's creation, so that the rectangle taken later comes
    // from the two fills.
    canvas.TakeDirty();

    // Right and bottom edges are not painted: this covers x 2 to 4 and y 3 to 6, so (4, 6) is the
    // last pixel inside and (5, 3) is outside.
    Fill(window, {2, 3, 5, 7}, RGB(10, 200, 30));
    Fill(window, {40, 30, 41, 31}, RGB(255, 0, 128));
    const uint8_t* inside = PixelAt(2, 3);
    EXPECT_EQ((std::vector<int>{inside[0], inside[1], inside[2], inside[3]}),
              (std::vector<int>{10, 200, 30, 255}));
    const uint8_t* lastInside = PixelAt(4, 6);
    EXPECT_EQ(lastInside[1], 200);
    const uint8_t* outside = PixelAt(5, 3);
    EXPECT_EQ((std::vector<int>{outside[0], outside[1], outside[2], outside[3]}),
              (std::vector<int>{0, 0, 0, 255}));
    const uint8_t* other = PixelAt(40, 30);
    EXPECT_EQ((std::vector<int>{other[0], other[1], other[2]}), (std::vector<int>{255, 0, 128}));

    // One rectangle has to span both fills, from (2, 3) to (41, 31). The checks are bounds, not
    // exact values, so a present of the whole 64 by 48 window passes too.
    std::optional<RECT> dirty = canvas.TakeDirty();
    ASSERT_TRUE(dirty);
    EXPECT_LE(dirty->left, 2);
    EXPECT_LE(dirty->top, 3);
    EXPECT_GE(dirty->right, 41);
    EXPECT_GE(dirty->bottom, 31);
    EXPECT_LE(dirty->right, 64);
    EXPECT_LE(dirty->bottom, 48);
    // Taking the rectangle also clears it, so a second call finds nothing.
    EXPECT_FALSE(canvas.TakeDirty());
}

TEST_F(CanvasDisplayTest, OnlyTheShownWindowReachesTheCanvas) {
    HWND second = CreateWindow("CanvasListener", "other", WS_VISIBLE, 0, 0, 10, 10, nullptr,
                               nullptr, nullptr, nullptr);
    ASSERT_TRUE(second);
    Pump();
    canvas.TakeDirty();
    const int presents = canvas.PresentCount();
    Fill(second, {0, 0, 10, 10}, RGB(255, 255, 255));
    // The new window is visible as well, but the canvas stays with the first, so this fill must
    // change neither the count, the dirty area nor the pixels.
    EXPECT_EQ(canvas.PresentCount(), presents);
    EXPECT_FALSE(canvas.TakeDirty());
    EXPECT_EQ(PixelAt(0, 0)[0], 0);

    canvas.ShowWindowOnCanvas(second);
    // The window was 10 wide. Growing it to 12 after the switch shows that the canvas follows its
    // size, and pixel (11, 9) lies in the added columns.
    MoveWindow(second, 0, 0, 12, 10, 1);
    EXPECT_EQ(canvas.ShownWindow(), second);
    EXPECT_EQ(canvas.Width(), 12);
    Fill(second, {0, 0, 12, 10}, RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(11, 9)[0], 255);
}

TEST_F(CanvasDisplayTest, PointerAndKeysArriveAsTheWindowsMessagesAtCanvasPositions) {
    canvas.PointerMove({10, 20});
    canvas.PointerButton(input::Button::Left, input::Transition::Down, {10, 20});
    canvas.PointerButton(input::Button::Left, input::Transition::Up, {11, 21});
    canvas.PointerButton(input::Button::Right, input::Transition::Down, {63, 47});
    canvas.KeyEvent(VK_ESCAPE, input::Transition::Down);
    EXPECT_TRUE(HeardMessages().empty());
    Pump();
    POINT cursor;
    GetCursorPos(&cursor);
    // Canvas positions count from the window's corner at (100, 50), so the last one, (63, 47), is
    // (163, 97) on the screen.
    EXPECT_EQ(cursor, (POINT{163, 97}));
    std::vector<UINT> order;
    for (const Heard& heard : HeardMessages()) {
        order.push_back(heard.message);
    }
    // A button event at a new position is preceded by a move to it. The left press happens where
    // the pointer already is and adds none, so five calls give seven messages.
    EXPECT_EQ(order, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_MOUSEMOVE, WM_LBUTTONUP,
                                        WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_KEYDOWN}));
    ASSERT_EQ(HeardMessages().size(), 7u);
    EXPECT_EQ(HeardMessages()[1].lParam, MAKELPARAM(10, 20));
    EXPECT_EQ(HeardMessages()[3].lParam, MAKELPARAM(11, 21));
    EXPECT_EQ(HeardMessages()[5].lParam, MAKELPARAM(63, 47));
    EXPECT_EQ(HeardMessages()[6].wParam, static_cast<WPARAM>(VK_ESCAPE));
}

TEST_F(CanvasDisplayTest, TheCursorIsKeptAsAnImageUntilItIsHidden) {
    // The serial has to change both when a cursor is set and when it is hidden, so comparing it is
    // enough to notice a new image.
    const uint32_t serial = canvas.CursorSerial();
    SetCursor(LoadCursor(HINSTANCE(), IDC_ARROW));
    ASSERT_TRUE(canvas.HasCursor());
    EXPECT_NE(canvas.CursorSerial(), serial);
    ASSERT_GT(canvas.CursorWidth(), 0);
    EXPECT_EQ(canvas.CursorArgb().size(),
              static_cast<size_t>(canvas.CursorWidth()) * canvas.CursorHeight());
    bool opaque = false;
    for (uint32_t pixel : canvas.CursorArgb()) {
        // The top byte of a pixel is its alpha. One fully opaque pixel is enough to show that the
        // image is not blank.
        opaque = opaque || (pixel >> 24) == 0xFF;
    }
    EXPECT_TRUE(opaque);
    const uint32_t shown = canvas.CursorSerial();
    SetCursor(HCURSOR());
    EXPECT_FALSE(canvas.HasCursor());
    EXPECT_NE(canvas.CursorSerial(), shown);
    EXPECT_TRUE(canvas.CursorArgb().empty());
}

} // namespace
