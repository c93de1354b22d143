// Recording drawing as reference scripts: what a bitmap's script says, that the script
// draws the bitmap's pixels again, and the calls that leave a fault instead.
#include "platform/gdi/recording.h"
#include "tests/platform/gdi/gdi_test_support.h"
#include "tools/gdiscript/script.h"

#include <functional>
#include <sstream>

namespace {

using namespace gdi_test;

// A window surface to copy onto, with a surface device context of its whole size.
class Window {
public:
    // The surface is made from a screen device context, so it has the screen's colour format. That
    // context can be deleted once the bitmap exists.
    Window(int width, int height) {
        HDC screen = gdi::CreateScreenDC();
        surface = CreateCompatibleBitmap(screen, width, height);
        DeleteDC(screen);
        dc = gdi::CreateSurfaceDC(surface, POINT{0, 0}, RECT{0, 0, width, height});
    }
    // The device context goes first, because it draws on the surface that is deleted after it.
    ~Window() {
        DeleteDC(dc);
        DeleteObject(surface);
    }
    // A copy would hold the same two handles and delete them a second time.
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    HBITMAP surface;
    HDC dc;
};

// Brackets each test with recording: it is on before the body makes its bitmap and off again when
// the body ends, even after a failed assertion.
class Recording : public ::testing::Test {
protected:
    void SetUp() override { gdi::StartRecording(); }
    void TearDown() override { gdi::StopRecording(); }
};

// A pattern brush of an 8 x 8 colour bitmap with the colour of each pixel.
HBRUSH PatternBrush(const std::function<COLORREF(int, int)>& colourAt) {
    HDC screen = gdi::CreateScreenDC();
    // The bitmap is made from the screen context because a fresh memory context holds a monochrome
    // bitmap, and a bitmap compatible with that would lose the colours.
    HBITMAP cell = CreateCompatibleBitmap(screen, 8, 8);
    DeleteDC(screen);
    HDC cellDc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(cellDc, cell);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            SetPixel(cellDc, x, y, colourAt(x, y));
        }
    }
    // The cell is taken out of its context before the brush is made from it and before it is
    // deleted; a bitmap still selected must not be deleted.
    SelectObject(cellDc, previous);
    DeleteDC(cellDc);
    HBRUSH brush = CreatePatternBrush(cell);
    // Callers draw with the brush after this, so it must not depend on the cell.
    DeleteObject(cell);
    return brush;
}

// Draws with varied pens, brushes, regions and text, copies the bitmap to a window, then checks
// the script twice: as exact text, and by running it and comparing pixels. The text check pins the
// format; the pixel check shows that the format carries enough to repeat the drawing.
TEST_F(Recording, ScriptHoldsEachCallWithItsStateAndDrawsTheBitmapAgain) {
    Canvas canvas(40, 30);
    // The Canvas constructor has already filled the bitmap white, yet the expected script has one
    // clear line, with this colour. A fill of the whole bitmap thus replaces what was recorded
    // before it.
    canvas.Clear(RGB(255, 255, 204));
    HPEN pen = CreatePen(PS_INSIDEFRAME, 3, PALETTERGB(0, 0, 128));
    // The script stores this as one bit a pixel, leftmost pixel in the highest bit, then the
    // colours for 1 and for 0. In row 0 the sum x + y is divisible by 3 at x = 0, 3 and 6, giving
    // 01101101, or 6D; the next rows shift that to DB and B6.
    HBRUSH pattern =
        PatternBrush([](int x, int y) { return (x + y) % 3 ? RGB(204, 0, 0) : RGB(0, 128, 0); });
    HBRUSH solid = CreateSolidBrush(RGB(0, 128, 128));
    // Italic is passed as 2 and underline as 4, and the script must show both as 1: flags are
    // written as on or off, not as the number given.
    HFONT font = CreateFont(-12, 0, 0, 0, FW_BOLD, 2, 4, 0, DEFAULT_CHARSET, OUT_TT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_ROMAN, "Arial");
    HGDIOBJ previousPen = SelectObject(canvas.dc, pen);
    HGDIOBJ previousBrush = SelectObject(canvas.dc, pattern);
    HGDIOBJ previousFont = SelectObject(canvas.dc, font);
    // Logical (0, 0) now lands on device pixel (2, 3). The script keeps the logical coordinates of
    // the calls and writes the origin on a line of its own, so the rectangle still reads 0 0 20
    // 12.
    SetWindowOrgEx(canvas.dc, -2, -3, nullptr);
    Rectangle(canvas.dc, 0, 0, 20, 12);
    RoundRect(canvas.dc, 1, 14, 30, 25, 2, 8);
    Arc(canvas.dc, 10, 2, 30, 20, 30, 11, 20, 2);
    SetWindowOrgEx(canvas.dc, 0, 0, nullptr);
    // The move draws nothing and gets no line; its point becomes the start of the line that LineTo
    // records.
    MoveToEx(canvas.dc, 0, 29, nullptr);
    LineTo(canvas.dc, 39, 0);
    POINT star[] = {{20, 2}, {26, 20}, {10, 9}, {30, 9}, {14, 20}};
    HRGN region = CreatePolygonRgn(star, 5, ALTERNATE);
    // FillRgn and FrameRgn take their brush as an argument, without selecting it. The script
    // therefore switches to the solid brush and back to the pattern, while the ellipse that
    // follows needs no new brush line.
    FillRgn(canvas.dc, region, solid);
    FrameRgn(canvas.dc, region, pattern, 1, 2);
    // The region is gone before the copy is made, so its points must have been recorded by then.
    DeleteObject(region);
    Ellipse(canvas.dc, 20, 15, 38, 28);
    SetBkMode(canvas.dc, TRANSPARENT);
    SetTextColor(canvas.dc, RGB(128, 0, 128));
    RECT box{2, 2, 38, 28};
    // Holds a backslash and a CR LF pair. In the script the backslash is doubled and the pair
    // becomes a single \r, which keeps the text on one script line.
    const char text[] = "a\\b\r\nc";
    DrawText(canvas.dc, text, -1, &box, DT_WORDBREAK | DT_NOPREFIX | DT_RIGHT);
    Window window(40, 30);
    // Copying the whole bitmap onto a window surface is what yields the recorded copy read next.
    BitBlt(window.dc, 0, 0, 40, 30, canvas.dc, 0, 0, SRCCOPY);

    gdi::RecordedCopy copy = gdi::LastRecordedCopy();
    EXPECT_TRUE(copy.made);
    EXPECT_EQ(copy.fault, "");
    EXPECT_EQ(copy.width, 40);
    EXPECT_EQ(copy.height, 30);
    EXPECT_EQ(copy.script, "size 40 30\n"
                           "clear 255 255 204\n"
                           "origin -2 -3\n"
                           "pen insideframe 3 0 0 128\n"
                           "brush pattern 6D DB B6 6D DB B6 6D DB 204 0 0 0 128 0\n"
                           "rect 0 0 20 12\n"
                           "roundrect 1 14 30 25 2 8\n"
                           "arc 10 2 30 20 30 11 20 2\n"
                           "origin 0 0\n"
                           "line 0 29 39 0\n"
                           "brush solid 0 128 128\n"
                           "fillrgn 20 2 26 20 10 9 30 9 14 20\n"
                           "brush pattern 6D DB B6 6D DB B6 6D DB 204 0 0 0 128 0\n"
                           "framergn 1 2 20 2 26 20 10 9 30 9 14 20\n"
                           "ellipse 20 15 38 28\n"
                           "font -12 700 1 1 Arial\n"
                           "text 2 2 38 28 right 128 0 128 a\\\\b\\rc\n");

    std::istringstream script(copy.script);
    gdiscript::ScriptResult drawn = gdiscript::RunScript(script);
    ASSERT_TRUE(drawn.ok) << drawn.error;
    int differing = 0;
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 40; ++x) {
            // Script images hold red in the high byte of the three, while a COLORREF holds it in
            // the low one, so the channels are reordered before comparing.
            uint32_t p = drawn.image.At(x, y);
            differing += RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF) != canvas.At(x, y);
        }
    }
    EXPECT_EQ(differing, 0);

    // The drawing objects are deselected before they are deleted, as GDI requires of objects in
    // use by a device context.
    SelectObject(canvas.dc, previousPen);
    SelectObject(canvas.dc, previousBrush);
    SelectObject(canvas.dc, previousFont);
    DeleteObject(pen);
    DeleteObject(pattern);
    DeleteObject(solid);
    DeleteObject(font);
}

// One drawing step and the fault it must leave. An empty fault means that the copy is sound.
struct FaultCase {
    const char* name;
    std::function<void(Canvas&, const Window&)> draw; // after the canvas is cleared
    const char* fault;
    bool clearFirst = true;
};

// GoogleTest finds this by argument type, so it has to stay in the namespace of FaultCase. No name
// generator is given below, so this is what puts the case's name in the output.
void PrintTo(const FaultCase& c, std::ostream* out) {
    *out << c.name;
}

class Faults : public Recording, public ::testing::WithParamInterface<FaultCase> {};

// Runs one case between a clear and a copy of the whole bitmap. Recording, already on from SetUp,
// is stopped and restarted so that the constructor's white fill does not count as the clear.
TEST_P(Faults, LeaveTheirReasonWithTheScript) {
    const FaultCase& c = GetParam();
    // The canvas is cleared where it is made: recording starts after that.
    gdi::StopRecording();
    Canvas canvas(16, 16);
    Window window(16, 16);
    gdi::StartRecording();
    if (c.clearFirst) {
        canvas.Clear(White);
    }
    // In the case without a clear this is the drawing that comes too early; in the others it is
    // ordinary drawing that must leave no fault.
    Rectangle(canvas.dc, 1, 1, 9, 9);
    c.draw(canvas, window);
    BitBlt(window.dc, 0, 0, 16, 16, canvas.dc, 0, 0, SRCCOPY);
    gdi::RecordedCopy copy = gdi::LastRecordedCopy();
    EXPECT_TRUE(copy.made);
    EXPECT_EQ(copy.fault, c.fault);
}

INSTANTIATE_TEST_SUITE_P(
    Recording, Faults,
    ::testing::Values(
        FaultCase{"Sound", [](Canvas&, const Window&) {}, ""},
        FaultCase{"NotClearedFirst", [](Canvas&, const Window&) {},
                  "drawn on before it was cleared", false},
        FaultCase{"WindingPolygon",
                  [](Canvas& canvas, const Window&) {
                      // A triangle fills alike in both modes, so the fault must come from the mode
                      // and not from the shape.
                      SetPolyFillMode(canvas.dc, WINDING);
                      POINT points[] = {{0, 0}, {9, 0}, {4, 9}};
                      Polygon(canvas.dc, points, 3);
                  },
                  "a polygon filled in winding mode"},
        FaultCase{"RectangleRegion",
                  [](Canvas& canvas, const Window&) {
                      HRGN region = CreateRectRgn(2, 2, 8, 8);
                      FillRgn(canvas.dc, region, HBRUSH(GetStockObject(BLACK_BRUSH)));
                      DeleteObject(region);
                  },
                  "a region not made from a polygon in alternate mode"},
        FaultCase{"ThreeColourPattern",
                  [](Canvas& canvas, const Window&) {
                      // The red values 0, 1 and 2 make three colours, one more than the pattern
                      // line of a script can hold.
                      HBRUSH brush = PatternBrush([](int x, int) { return RGB(x % 3, 0, 0); });
                      HGDIOBJ previous = SelectObject(canvas.dc, brush);
                      Ellipse(canvas.dc, 0, 0, 8, 8);
                      SelectObject(canvas.dc, previous);
                      DeleteObject(brush);
                  },
                  "a brush of more than two colours or a monochrome brush"},
        FaultCase{"SetPixel",
                  [](Canvas& canvas, const Window&) { SetPixel(canvas.dc, 3, 3, Black); },
                  "SetPixel"},
        FaultCase{"TextOut",
                  [](Canvas& canvas, const Window&) { TextOut(canvas.dc, 0, 0, "x", 1); },
                  "TextOut"},
        FaultCase{"SingleLineText",
                  [](Canvas& canvas, const Window&) {
                      SetBkMode(canvas.dc, TRANSPARENT);
                      RECT box{0, 0, 16, 16};
                      DrawText(canvas.dc, "x", 1, &box, DT_SINGLELINE);
                  },
                  "DrawText with other formats than word breaks without prefixes"},
        FaultCase{"CopyOntoTheBitmap",
                  [](Canvas& canvas, const Window& window) {
                      // The direction is reversed here: the window is the source and the recorded
                      // bitmap the target.
                      BitBlt(canvas.dc, 0, 0, 4, 4, window.dc, 0, 0, SRCCOPY);
                  },
                  "a copy onto the bitmap"},
        FaultCase{"ScaledCopy",
                  [](Canvas& canvas, const Window& window) {
                      // Takes an 8 x 8 part of the 16 x 16 bitmap and doubles it. The result must
                      // be read inside the case, since the test's own copy replaces it. This fault
                      // belongs to the one copy, whereas a fault in drawing is still there at the
                      // final copy.
                      StretchBlt(window.dc, 0, 0, 16, 16, canvas.dc, 0, 0, 8, 8, SRCCOPY);
                      gdi::RecordedCopy scaled = gdi::LastRecordedCopy();
                      EXPECT_EQ(scaled.fault,
                                "the copy is not of the whole bitmap, unscaled and unclipped");
                      // A later copy of the whole bitmap is sound again.
                  },
                  ""}));

} // namespace
