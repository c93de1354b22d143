/*
 * Draws through window device contexts and checks the pixels that reach the display. Each
 * top-level window has one surface that its children draw into as well, and a headless display
 * records the last presented pixels, the area presented and the number of presents. The fixture
 * puts that display in place before windows are created and compares the count of GDI objects at
 * the end, so a surface or context left behind fails the test. The later tests copy bitmaps to see
 * when a present is skipped, and shrink the virtual screen to see which part of a window has
 * pixels at all.
 */
#include "platform/backends/headless_display.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "user_fixture.h"

#include <string>

namespace {

using namespace win;

// Presented pixels keep red in the high byte, while RGB() keeps it in the low one. RGB(255, 0, 0)
// is 0x000000FF, the number used here for blue, so the two forms must not be mixed.
constexpr uint32_t kRed = 0x00FF0000;
constexpr uint32_t kBlue = 0x000000FF;

class WindowDCTest : public usertest::UserTest {
protected:
    void SetUp() override {
        UserTest::SetUp();
        previousDisplay = SetDisplayBackend(&display);
        red = CreateSolidBrush(RGB(255, 0, 0));
        blue = CreateSolidBrush(RGB(0, 0, 255));
        // Taken after the brushes are made, so they are part of the baseline.
        gdiObjects = gdi::LiveGdiObjectCount();
    }
    void TearDown() override {
        // The base TearDown destroys the windows, which must happen before the count. The brushes
        // are in the baseline and so are deleted after it, and the display is put back once no
        // window is left to use it.
        UserTest::TearDown();
        EXPECT_EQ(gdi::LiveGdiObjectCount(), gdiObjects - 0) << "window surfaces or DCs leaked";
        DeleteObject(red);
        DeleteObject(blue);
        SetDisplayBackend(previousDisplay);
    }

    // Rows of the top-level window's last presented pixels: 'r' red, 'b' blue, '.' other.
    std::vector<std::string> Picture(HWND top, int width, int height) const {
        const HeadlessDisplay::Surface* surface = display.Find(top);
        std::vector<std::string> rows;
        for (int y = 0; y < height; ++y) {
            std::string row;
            for (int x = 0; x < width; ++x) {
                // A window without a surface gives rows of dots, the same as one where nothing red
                // or blue was drawn.
                uint32_t pixel = surface ? surface->PixelAt(x, y) : 0;
                row += pixel == kRed ? 'r' : pixel == kBlue ? 'b' : '.';
            }
            rows.push_back(row);
        }
        return rows;
    }

    void Fill(HDC dc, RECT rect, HBRUSH brush) { FillRect(dc, &rect, brush); }

    HeadlessDisplay display;
    DisplayBackend* previousDisplay = nullptr;
    HBRUSH red;
    HBRUSH blue;
    size_t gdiObjects = 0;
};

TEST_F(WindowDCTest, ChildDrawingLandsAtItsOffsetClippedToItAndItsParent) {
    HWND top = TopLevel(RECT{100, 50, 110, 58});
    HWND child = Child(top, RECT{2, 1, 6, 4});
    HWND grandchild = Child(child, RECT{2, 1, 8, 9}); // reaches past its parent
    Drain();
    HDC dc = GetDC(child);
    ASSERT_TRUE(dc);
    // Far larger than the child on each side; clipping leaves its 4 by 3 pixels, at columns 2 to 5
    // and rows 1 to 3 of the top-level window.
    Fill(dc, RECT{-50, -50, 50, 50}, red);
    SetPixel(dc, 0, 0, RGB(0, 0, 255));
    EXPECT_EQ(ReleaseDC(child, dc), 1);
    dc = GetDC(grandchild);
    // The grandchild's origin is (2 + 2, 1 + 1) = (4, 2) in the top-level window. Its column is
    // cut off at row 4, where the child ends.
    Fill(dc, RECT{0, 0, 1, 100}, blue);
    EXPECT_EQ(ReleaseDC(grandchild, dc), 1);
    const std::vector<std::string> expected = {
        "..........", //
        "..brrr....", //
        "..rrbr....", //
        "..rrbr....", //
        "..........", //
        "..........", //
        "..........", //
        "..........", //
    };
    EXPECT_EQ(Picture(top, 10, 8), expected);
    // The area presented is the visible part of the grandchild, two columns wide, although the
    // fill touched only one.
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{4, 2, 6, 4}));
}

TEST_F(WindowDCTest, BeginPaintIsClippedToTheUpdateRectangle) {
    HWND top = TopLevel(RECT{0, 0, 8, 4});
    Drain();
    RECT update{1, 1, 3, 3};
    InvalidateRect(top, &update, 0);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(top, &paint);
    ASSERT_TRUE(dc);
    EXPECT_EQ(paint.hdc, dc);
    EXPECT_EQ(paint.rcPaint, update);
    EXPECT_FALSE(paint.fErase);
    // Fills the whole client area, but the context lets through just the 2 by 2 update.
    Fill(dc, RECT{0, 0, 8, 4}, red);
    EndPaint(top, &paint);
    EXPECT_EQ(Picture(top, 8, 4),
              (std::vector<std::string>{"........", ".rr.....", ".rr.....", "........"}));
}

TEST_F(WindowDCTest, EraseFillsWithTheClassBackground) {
    WNDCLASS windowClass;
    windowClass.lpfnWndProc = DefWindowProc;
    windowClass.lpszClassName = "BlueBackground";
    windowClass.hbrBackground = blue;
    ASSERT_NE(RegisterClass(&windowClass), 0);
    HWND top = TopLevel(RECT{0, 0, 4, 2}, WS_VISIBLE, "BlueBackground");
    UpdateWindow(top);
    EXPECT_EQ(Picture(top, 4, 2), (std::vector<std::string>{"bbbb", "bbbb"}));
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 4, 2}, red);
    ReleaseDC(top, dc);
    RECT right{2, 0, 4, 2};
    // The erase flag sends the background brush over the invalidated half alone, so the red on the
    // left stays.
    InvalidateRect(top, &right, 1);
    UpdateWindow(top);
    EXPECT_EQ(Picture(top, 4, 2), (std::vector<std::string>{"rrbb", "rrbb"}));
    // Removes the window and then the class before TearDown deletes the brush that the class
    // refers to.
    ResetWindowSystem();
    UnregisterClass("BlueBackground", nullptr);
}

TEST_F(WindowDCTest, HiddenWindowsDrawNothing) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    HWND hidden = Child(top, RECT{0, 0, 4, 2}, WS_CHILD);
    Drain();
    HDC dc = GetDC(hidden);
    // A hidden window still gives a context, so callers need no special case; drawing through it
    // has no effect.
    ASSERT_TRUE(dc);
    Fill(dc, RECT{0, 0, 4, 2}, red);
    ReleaseDC(hidden, dc);
    EXPECT_EQ(Picture(top, 4, 2), (std::vector<std::string>{"....", "...."}));
}

TEST_F(WindowDCTest, ResizingKeepsTheOverlapAndOutstandingContextsFollow) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    Drain();
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 4, 2}, red);
    MoveWindow(top, 0, 0, 6, 3, 0);
    // The context was taken before the resize. The fill reaches the new surface but stays within
    // the old 4 by 2 area, so just (3, 1) turns blue.
    Fill(dc, RECT{3, 1, 10, 10}, blue);
    ReleaseDC(top, dc);
    EXPECT_EQ(Picture(top, 6, 3), (std::vector<std::string>{"rrrr..", "rrrb..", "......"}));
    EXPECT_EQ(display.Find(top)->width, 6);
    EXPECT_EQ(display.Find(top)->height, 3);
}

TEST_F(WindowDCTest, ReleaseChecksTheWindowAndTheScreenContextHasNoWindow) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    HWND other = TopLevel(RECT{0, 0, 4, 2});
    HDC dc = GetDC(top);
    // A release with the wrong window fails and leaves the context valid, which is why the right
    // one succeeds afterwards, and does so once.
    EXPECT_EQ(ReleaseDC(other, dc), 0);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 0);
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    EXPECT_EQ(ReleaseDC(top, dc), 0);
    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(ReleaseDC(top, screen), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_FALSE(GetDC(HWND(0x5555)));
}

TEST_F(WindowDCTest, DestroyingAWindowFreesItsSurfaceAndContexts) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    HWND child = Child(top, RECT{0, 0, 2, 2});
    HDC forgotten = GetDC(child);
    ASSERT_TRUE(forgotten);
    EXPECT_GT(gdi::LiveGdiObjectCount(), gdiObjects);
    // Takes the child with it, along with the context still held for it; the handle can no longer
    // be released.
    DestroyWindow(top);
    EXPECT_EQ(gdi::LiveGdiObjectCount(), gdiObjects);
    EXPECT_EQ(ReleaseDC(child, forgotten), 0);
    EXPECT_FALSE(display.Find(top));
}

TEST_F(WindowDCTest, TheDisplayHearsOfTopLevelWindows) {
    HWND top = TopLevel(RECT{10, 20, 50, 40});
    ASSERT_TRUE(display.Find(top));
    EXPECT_EQ(display.Find(top)->state.screenRect, (RECT{10, 20, 50, 40}));
    EXPECT_TRUE(display.Find(top)->state.visible);
    EXPECT_EQ(display.Find(top)->state.title, "top");
    SetWindowText(top, "renamed");
    ShowWindow(top, SW_HIDE);
    EXPECT_EQ(display.Find(top)->state.title, "renamed");
    EXPECT_FALSE(display.Find(top)->state.visible);
    HWND child = Child(top, RECT{0, 0, 5, 5});
    // A child has no entry of its own, as its pixels are part of the top-level window's surface.
    EXPECT_FALSE(display.Find(child));
    HeadlessDisplay late;
    // A display installed later is told of windows that already exist, with their current titles.
    SetDisplayBackend(&late);
    ASSERT_TRUE(late.Find(top));
    EXPECT_EQ(late.Find(top)->state.title, "renamed");
    SetDisplayBackend(&display);
}

// A memory device context holding a bitmap of a window's size, painted with a brush and
// copied one to one into the window by Copy.
class SourceBitmap {
public:
    // Members are initialised in the order they are declared, so dc and bitmap must stay ahead of
    // previous, whose SelectObject call needs both.
    SourceBitmap(HWND window, int width, int height, HBRUSH brush)
        : window(window), width(width), height(height), dc(CreateCompatibleDC(nullptr)),
          bitmap(CreateBitmap(width, height, 1, 32, nullptr)), previous(SelectObject(dc, bitmap)) {
        RECT all{0, 0, width, height};
        FillRect(dc, &all, brush);
    }
    ~SourceBitmap() {
        // GDI does not delete a bitmap that is selected into a context, so the old object goes
        // back in first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    HDC Dc() const { return dc; }
    void Copy() const {
        HDC windowDc = GetDC(window);
        BitBlt(windowDc, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        ReleaseDC(window, windowDc);
    }

private:
    HWND window;
    int width;
    int height;
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

// A copy of the same pixels into a window changes nothing it shows: nothing is presented
// anew, and a copy that changes some pixels presents the rows (and the blocks of columns)
// that hold them.
TEST_F(WindowDCTest, ACopyPresentsOnlyWhatItChanged) {
    HWND top = TopLevel(RECT{0, 0, 200, 6});
    Drain();
    SourceBitmap source(top, 200, 6, red);
    source.Copy();
    const int presents = display.Find(top)->presentCount;
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{0, 0, 200, 6}));
    // The window already shows these pixels, so the count of presents must not move.
    source.Copy();
    EXPECT_EQ(display.Find(top)->presentCount, presents);

    // Blocks of 64 pixels from either end that are the same are passed over.
    SetPixel(source.Dc(), 70, 2, RGB(0, 0, 255));
    SetPixel(source.Dc(), 130, 3, RGB(0, 0, 255));
    source.Copy();
    EXPECT_EQ(display.Find(top)->presentCount, presents + 1);
    // From the left, columns 0 to 63 are the same and 64 to 127 hold the change at 70, so the left
    // edge is 64. From the right, 136 to 199 are the same and 72 to 135 hold the change at 130, so
    // the right edge is 136. Rows 2 and 3 changed.
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{64, 2, 136, 4}));
    EXPECT_EQ(display.Find(top)->PixelAt(70, 2), kBlue);
    EXPECT_EQ(display.Find(top)->PixelAt(130, 3), kBlue);
    EXPECT_EQ(display.Find(top)->PixelAt(0, 0), kRed);

    // Any other drawing presents what it may have painted.
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 200, 6}, red);
    ReleaseDC(top, dc);
    // Only two pixels differ from before, yet a fill is presented over its whole area without
    // comparing.
    EXPECT_EQ(display.Find(top)->presentCount, presents + 2);
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{0, 0, 200, 6}));
}

// What the display backend may not have been shown goes out with the next present, even
// when the drawing then changes no pixel: every surface for a backend installed later, a
// resized surface, and every surface when asked for.
TEST_F(WindowDCTest, WhatTheDisplayHasNotSeenIsPresentedWithTheNextDrawing) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    Drain();
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 4, 2}, red);
    ReleaseDC(top, dc);
    // The same red as the window, so a copy from it changes no pixel, and each present below has
    // another cause.
    SourceBitmap source(top, 4, 2, red);

    HeadlessDisplay late;
    SetDisplayBackend(&late);
    // The new display has seen no pixels yet, so it gets the whole window.
    source.Copy();
    ASSERT_TRUE(late.Find(top));
    EXPECT_EQ(late.Find(top)->lastDirty, (RECT{0, 0, 4, 2}));
    EXPECT_EQ(late.Find(top)->PixelAt(3, 1), kRed);
    SetDisplayBackend(&display);

    MoveWindow(top, 0, 0, 6, 3, 0);
    Drain();
    const int presents = display.Find(top)->presentCount;
    source.Copy();
    EXPECT_EQ(display.Find(top)->presentCount, presents + 1);
    // The bitmap covers 4 by 2, but the surface is new to the display at this size and goes out
    // whole.
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{0, 0, 6, 3}));
    EXPECT_EQ(Picture(top, 6, 3), (std::vector<std::string>{"rrrr..", "rrrr..", "......"}));
    // The display is up to date now, so the same copy presents nothing.
    source.Copy();
    EXPECT_EQ(display.Find(top)->presentCount, presents + 1);

    PresentWindowsWhole();
    source.Copy();
    EXPECT_EQ(display.Find(top)->presentCount, presents + 2);
    EXPECT_EQ(display.Find(top)->lastDirty, (RECT{0, 0, 6, 3}));
}

// The virtual screen, made small: a window has pixels only for its part on it.
class ScreenClipTest : public WindowDCTest {
protected:
    void SetUp() override {
        WindowDCTest::SetUp();
        // The screen size is global and outlives the test, so the old one is kept for TearDown.
        previousScreen = GetScreenSize();
        SetScreenSize(SIZE{8, 6});
    }
    void TearDown() override {
        SetScreenSize(previousScreen);
        WindowDCTest::TearDown();
    }
    SIZE previousScreen;
};

TEST_F(ScreenClipTest, AWindowPartlyOffTheScreenHasPixelsOnlyForItsPartOnIt) {
    HWND top = TopLevel(RECT{-2, 3, 10, 13});
    Drain();
    // The display hears of the part on the screen, which is all the surface holds.
    EXPECT_EQ(display.Find(top)->state.screenRect, (RECT{0, 3, 8, 6}));
    HDC dc = GetDC(top);
    ASSERT_TRUE(dc);
    Fill(dc, RECT{0, 0, 12, 10}, blue);
    Fill(dc, RECT{2, 0, 4, 2}, red); // window (2, 0) is screen (0, 3)
    ReleaseDC(top, dc);
    EXPECT_EQ(display.Find(top)->width, 8);
    EXPECT_EQ(display.Find(top)->height, 3);
    EXPECT_EQ(Picture(top, 8, 3), (std::vector<std::string>{"rrbbbbbb", "rrbbbbbb", "bbbbbbbb"}));
    // Reading back what lies off the screen finds nothing drawn there.
    dc = GetDC(top);
    EXPECT_EQ(GetPixel(dc, 2, 0), RGB(255, 0, 0));
    // Window (0, 0) is screen (-2, 3) and window (11, 9) is screen (9, 12), both off the screen.
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(GetPixel(dc, 11, 9), CLR_INVALID);
    ReleaseDC(top, dc);
}

TEST_F(ScreenClipTest, AWindowMovedOffTheScreenDrawsNothingAndKeepsWhatComesBack) {
    HWND top = TopLevel(RECT{0, 0, 4, 2});
    Drain();
    HDC dc = GetDC(top);
    Fill(dc, RECT{0, 0, 2, 2}, red);
    Fill(dc, RECT{2, 0, 4, 2}, blue);
    ReleaseDC(top, dc);
    // Half off the right edge: the half that stays keeps its pixels.
    MoveWindow(top, 6, 0, 4, 2, 0);
    Drain();
    dc = GetDC(top);
    // At x = 6 only window columns 0 and 1 are on the screen, and they keep their red. Column 3
    // would be at 9, past the edge.
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(dc, 3, 0), CLR_INVALID);
    ReleaseDC(top, dc);
    // Wholly off: no surface, yet a device context that draws nothing.
    MoveWindow(top, 20, 20, 4, 2, 0);
    Drain();
    dc = GetDC(top);
    ASSERT_TRUE(dc);
    Fill(dc, RECT{0, 0, 4, 2}, red);
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
    EXPECT_EQ(ReleaseDC(top, dc), 1);
    MoveWindow(top, 0, 0, 4, 2, 0);
    Drain();
    dc = GetDC(top);
    Fill(dc, RECT{0, 0, 4, 2}, blue);
    // Back on the screen the window has a surface again, and drawing takes effect.
    EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 255));
    ReleaseDC(top, dc);
}

TEST_F(ScreenClipTest, AWindowLargerThanTheScreenHasASurfaceOfTheScreensSize) {
    // Replaces the small size from SetUp; TearDown still restores the one saved before it.
    SetScreenSize(SIZE{4096, 4096});
    HWND top = TopLevel(RECT{0, 0, 32767, 32767});
    Drain();
    HDC dc = GetDC(top);
    // The window has over a thousand million pixels, so a surface of its full size would need
    // about 4 GB at four bytes each. The screen limits it to 4096 by 4096.
    Fill(dc, RECT{0, 0, 32767, 32767}, red);
    ReleaseDC(top, dc);
    ASSERT_TRUE(display.Find(top));
    EXPECT_EQ(display.Find(top)->width, 4096);
    EXPECT_EQ(display.Find(top)->height, 4096);
    EXPECT_EQ(display.Find(top)->PixelAt(4095, 4095), kRed);
}

} // namespace
