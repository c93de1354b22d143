// Bad input: huge and extreme coordinates, extreme window origins, empty and negative
// sizes. Every call returns, nothing outside the device context's pixels changes, and the
// sanitizer builds see no overflow or stray access.
#include "gdi_test_support.h"

#include <climits>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace gdi_test;

// A 24 x 24 surface of which a surface device context may paint only (4, 4) to (20, 20).
class Fenced : public testing::Test {
protected:
    void SetUp() override {
        HDC screen = gdi::CreateScreenDC();
        surface = CreateCompatibleBitmap(screen, 24, 24);
        DeleteDC(screen);
        ASSERT_TRUE(gdi::GetBitmapPixels(surface, &view));
        std::fill(view.pixels, view.pixels + 24 * 24, Outside);
        // Device (0, 0) is surface pixel (4, 4), so the paintable square is 0 to 15 in device
        // coordinates. The four-pixel border around it keeps the marker value and shows any stray
        // write.
        dc = gdi::CreateSurfaceDC(surface, POINT{4, 4}, RECT{4, 4, 20, 20});
        pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        wide = CreatePen(PS_SOLID, 5, RGB(255, 0, 0));
        brush = CreateSolidBrush(RGB(0, 0, 255));
        SelectObject(dc, pen);
        SelectObject(dc, brush);
        region = CreateRectRgn(-32768, -32768, 32767, 32767);
    }
    // Runs after each test of the fixture, so the border is checked even where a test has no
    // expectations of its own.
    void TearDown() override {
        for (int y = 0; y < 24; ++y) {
            for (int x = 0; x < 24; ++x) {
                bool fenced = x < 4 || x >= 20 || y < 4 || y >= 20;
                if (fenced) {
                    ASSERT_EQ(view.pixels[y * view.stride + x], Outside)
                        << "painted outside the clip at " << x << ", " << y;
                }
            }
        }
        // The stock pen and brush go back in first, because an object should not be deleted while
        // a device context still has it selected.
        SelectObject(dc, GetStockObject(BLACK_PEN));
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(pen);
        DeleteObject(wide);
        DeleteObject(brush);
        DeleteObject(region);
        DeleteDC(dc);
        DeleteObject(surface);
    }

    // Return values are ignored on purpose, as many of these calls may rightly fail; the border
    // check and the sanitizers judge the outcome. The four numbers serve in turn as corners, sizes
    // and source positions, so one extreme value reaches each of these roles.
    void DrawEverything(int a, int b, int c, int d) {
        Rectangle(dc, a, b, c, d);
        RECT rect{a, b, c, d};
        FillRect(dc, &rect, brush);
        POINT points[] = {{a, b}, {c, d}, {a, d}, {c, b}, {b, c}};
        Polygon(dc, points, 5);
        Polyline(dc, points, 5);
        MoveToEx(dc, a, b, nullptr);
        LineTo(dc, c, d);
        LineTo(dc, a, d);
        SetPixel(dc, a, b, RGB(1, 2, 3));
        GetPixel(dc, c, d);
        FillRgn(dc, region, brush);
        FrameRgn(dc, region, brush, 3, 3);
        // Source and destination are the same device context, so extreme or negative sizes meet
        // overlapping transfers. The last StretchBlt turns this round, with an ordinary
        // destination and an extreme source position.
        StretchBlt(dc, a, b, c, d, dc, b, a, d, c, SRCCOPY);
        BitBlt(dc, a, b, c, d, dc, c, a, SRCCOPY);
        StretchBlt(dc, 0, 0, 16, 16, dc, a, b, 3, 3, SRCCOPY);
    }

    // Differs from the colours the tests draw with, so a painted border pixel cannot pass for an
    // untouched one.
    static constexpr uint32_t Outside = 0x00123456;
    HBITMAP surface;
    gdi::PixelView view;
    HDC dc;
    HPEN pen;
    HPEN wide;
    HBRUSH brush;
    HRGN region;
};

// The values sit on both sides of the limits: 1 << 27 is the largest coordinate a figure accepts,
// 15 is the last paintable pixel and 16 the first beyond it, and the ends of int provoke overflow.
const int Extremes[] = {
    INT_MIN, INT_MIN + 1, -(1 << 27) - 1, -(1 << 27), -100000,       -1,          0,      7,
    15,      16,          100000,         1 << 27,    (1 << 27) + 1, INT_MAX - 1, INT_MAX};

TEST_F(Fenced, ExtremeCoordinatesDrawNothingOutside) {
    for (int a : Extremes) {
        for (int b : {INT_MIN, -5, 3, 12, INT_MAX}) {
            // Dividing before negating keeps the test's own arithmetic in range: -INT_MIN does not
            // fit an int, but -(INT_MIN / 3) does. In the same way INT_MAX / 2 + 7 cannot
            // overflow.
            DrawEverything(a, b, -(a / 3), b / 2 + 7);
            DrawEverything(b, a, a, b);
        }
    }
}

TEST_F(Fenced, ExtremeWindowOriginsDrawNothingOutside) {
    for (int origin : Extremes) {
        SetWindowOrgEx(dc, origin, -(origin / 2), nullptr);
        DrawEverything(0, 0, 10, 10);
        // Logical (origin, origin) maps to device x = 0, so here large logical numbers can land on
        // the visible surface, while the call before it is mostly far away.
        DrawEverything(origin, origin, 5, 5);
        SelectObject(dc, wide);
        DrawEverything(origin, 2, 12, origin / 3);
        SelectObject(dc, pen);
    }
}

TEST_F(Fenced, FiguresWithinTheCoordinateRangeStillDraw) {
    const int far = 1 << 27;
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(dc, -far, -far, far, far));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 0, 255));
    // Beyond the range a figure fails; a rectangle fill clamps exactly.
    EXPECT_FALSE(Rectangle(dc, -far - 1, 0, 5, 5));
    SelectObject(dc, pen);
    EXPECT_FALSE(LineTo(dc, INT_MAX, 0));
    RECT everything{INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    EXPECT_TRUE(FillRect(dc, &everything, green));
    EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(dc, 15, 15), RGB(0, 255, 0));
    DeleteObject(green);
    // A long line crossing the surface keeps the pixels of the whole line.
    MoveToEx(dc, -far, -far, nullptr);
    // The ideal line runs through each (i, i), so even with ends 1 << 27 away it must cover the
    // surface's diagonal exactly. Clipping that moved the ends and started afresh could shift
    // these pixels.
    EXPECT_TRUE(LineTo(dc, far, far));
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(GetPixel(dc, i, i), RGB(255, 0, 0)) << i;
    }
}

TEST_F(Fenced, BadCountsAndSizesAreRefused) {
    POINT points[] = {{1, 1}, {5, 5}, {1, 8}};
    EXPECT_FALSE(Polygon(dc, points, 1));
    EXPECT_FALSE(Polygon(dc, points, 0));
    EXPECT_FALSE(Polygon(dc, points, -5));
    EXPECT_FALSE(Polygon(dc, nullptr, 3));
    EXPECT_FALSE(Polyline(dc, points, 1));
    EXPECT_FALSE(Polyline(dc, nullptr, 2));
    EXPECT_FALSE(FillRect(dc, nullptr, brush));
    EXPECT_FALSE(StretchBlt(dc, 0, 0, INT_MIN, 4, dc, 0, 0, 4, 4, SRCCOPY));
    EXPECT_FALSE(StretchBlt(dc, 0, 0, 4, 4, dc, 0, 0, 4, INT_MAX, SRCCOPY));
    // An empty source is not an error: the call succeeds, in contrast to the oversized extents
    // above.
    EXPECT_TRUE(StretchBlt(dc, 0, 0, 4, 4, dc, 0, 0, 0, 4, SRCCOPY));
    EXPECT_FALSE(FrameRgn(dc, region, brush, -1, 2));
    EXPECT_FALSE(FrameRgn(dc, region, brush, 2, INT_MAX));
    EXPECT_FALSE(CreatePolygonRgn(points, 1, ALTERNATE));
    EXPECT_FALSE(CreatePolygonRgn(nullptr, 3, ALTERNATE));
    EXPECT_FALSE(CreatePolygonRgn(points, 3, 7));
    // 40000 exceeds 32767, the largest coordinate a region can hold, so the polygon is refused
    // rather than clamped.
    POINT far[] = {{0, 0}, {40000, 0}, {0, 10}};
    EXPECT_FALSE(CreatePolygonRgn(far, 3, ALTERNATE));
    EXPECT_FALSE(CreateBitmap(-1, 4, 1, 1, nullptr));
    EXPECT_FALSE(CreateBitmap(4, 4, 1, 8, points));
    EXPECT_FALSE(CreateBitmap(1 << 20, 1 << 20, 1, 32, nullptr));
    EXPECT_EQ(GetObject(pen, -1, nullptr), 0);
}

TEST_F(Fenced, ATallRegionOfStraightEdgesIsCheap) {
    POINT tall[] = {{-32768, -32768}, {32767, -32768}, {32767, 32767}, {-32768, 32767}};
    HRGN big = CreatePolygonRgn(tall, 4, ALTERNATE);
    ASSERT_TRUE(big);
    EXPECT_TRUE(FillRgn(dc, big, brush));
    EXPECT_TRUE(FrameRgn(dc, big, brush, 2, 2));
    EXPECT_EQ(GetPixel(dc, 8, 8), RGB(0, 0, 255));
    DeleteObject(big);
    // The slanted edge meets a different column in each of some 65,000 rows, so unlike the
    // rectangle above its rows cannot be merged. Only its creation is tested.
    POINT slanted[] = {{-32768, -32768}, {32767, 32767}, {-32768, 32767}};
    HRGN diagonal = CreatePolygonRgn(slanted, 3, ALTERNATE);
    EXPECT_TRUE(diagonal);
    DeleteObject(diagonal);
}

} // namespace
