// The GDI calls of the curved figures on bad and extreme input: huge and reversed boxes,
// huge corners and pens, points anywhere. Nothing may be painted outside the bitmap or
// outside an inside-frame figure's box, and every call must end quickly.
#include "platform/gdi/dc.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/wide_pen.h"
#include "tests/platform/gdi/curves/canvas.h"

#include <climits>
#include <gtest/gtest.h>
#include <vector>

namespace {

using win::HBITMAP;
using win::HBRUSH;
using win::HDC;
using win::HGDIOBJ;
using win::HPEN;
using win::POINT;
using win::RECT;

constexpr win::COLORREF Red = win::RGB(255, 0, 0);
constexpr win::COLORREF Blue = win::RGB(0, 0, 255);
// The background of every surface. PaintedOutside takes any other colour as painted, so paint in
// white would go unnoticed.
constexpr win::COLORREF White = win::RGB(255, 255, 255);

// A 40 x 30 colour bitmap in a memory device context, white, with a pen and a brush of
// the test's choosing.
class Surface {
public:
    static constexpr int Width = 40;
    static constexpr int Height = 30;

    Surface() {
        // The bitmap is made from a screen device context because one made to match a new memory
        // device context would be monochrome.
        HDC screen = win::gdi::CreateScreenDC();
        dc = win::CreateCompatibleDC(screen);
        bitmap = win::CreateCompatibleBitmap(screen, Width, Height);
        win::DeleteDC(screen);
        previousBitmap = win::SelectObject(dc, bitmap);
        RECT all{0, 0, Width, Height};
        win::FillRect(dc, &all, HBRUSH(win::GetStockObject(win::WHITE_BRUSH)));
        // With the null brush and pen, figures leave no mark until a test chooses its own. The
        // objects they replace are kept for the destructor.
        previousBrush = win::SelectObject(dc, win::GetStockObject(win::NULL_BRUSH));
        previousPen = win::SelectObject(dc, win::GetStockObject(win::NULL_PEN));
    }
    ~Surface() {
        // The original objects go back first, so that the bitmap, pen and brush are no longer
        // selected when they are deleted.
        win::SelectObject(dc, previousPen);
        win::SelectObject(dc, previousBrush);
        win::SelectObject(dc, previousBitmap);
        if (pen) {
            win::DeleteObject(pen);
        }
        if (brush) {
            win::DeleteObject(brush);
        }
        win::DeleteObject(bitmap);
        win::DeleteDC(dc);
    }
    // The destructor deletes the handles, so a copy would delete them a second time.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;

    void UsePen(int style, int width, win::COLORREF colour) {
        HPEN next = win::CreatePen(style, width, colour);
        win::SelectObject(dc, next);
        if (pen) {
            win::DeleteObject(pen);
        }
        pen = next;
    }
    void UseBrush(win::COLORREF colour) {
        HBRUSH next = win::CreateSolidBrush(colour);
        win::SelectObject(dc, next);
        if (brush) {
            win::DeleteObject(brush);
        }
        brush = next;
    }

    std::vector<win::COLORREF> Pixels() const {
        std::vector<win::COLORREF> pixels;
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                pixels.push_back(win::GetPixel(dc, x, y));
            }
        }
        return pixels;
    }
    bool PaintedOutside(const RECT& box) const {
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                // The right and bottom edges are outside the box, as in GDI's rectangles.
                bool inside = x >= box.left && x < box.right && y >= box.top && y < box.bottom;
                if (!inside && win::GetPixel(dc, x, y) != White) {
                    return true;
                }
            }
        }
        return false;
    }
    size_t Count(win::COLORREF colour) const {
        size_t count = 0;
        for (win::COLORREF pixel : Pixels()) {
            count += pixel == colour;
        }
        return count;
    }

    HDC dc;

private:
    HBITMAP bitmap;
    HPEN pen;
    HBRUSH brush;
    HGDIOBJ previousBitmap;
    HGDIOBJ previousBrush;
    HGDIOBJ previousPen;
};

TEST(CurvedFigures, ReversedCornersDrawTheSameFigure) {
    for (int kind = 0; kind < 3; ++kind) {
        Surface forward;
        Surface reversed;
        for (Surface* surface : {&forward, &reversed}) {
            surface->UsePen(win::PS_SOLID, 1, Blue);
            surface->UseBrush(Red);
        }
        // Kind 0 is an ellipse, 1 a round rectangle and 2 an arc. The arc's start and end points
        // are the same in both calls; only the corners of the box are swapped.
        auto draw = [&](Surface& s, int l, int t, int r, int b) {
            if (kind == 0) {
                return win::Ellipse(s.dc, l, t, r, b);
            }
            if (kind == 1) {
                return win::RoundRect(s.dc, l, t, r, b, 9, 7);
            }
            return win::Arc(s.dc, l, t, r, b, 40, 0, 0, 29);
        };
        EXPECT_TRUE(draw(forward, 3, 4, 33, 25));
        EXPECT_TRUE(draw(reversed, 33, 25, 3, 4));
        EXPECT_EQ(forward.Pixels(), reversed.Pixels()) << kind;
        // Two blank surfaces would also be equal, so something must have been drawn.
        EXPECT_GT(forward.Count(Blue), 0u);
    }
}

TEST(CurvedFigures, EmptyBoxesDrawNothing) {
    Surface surface;
    surface.UsePen(win::PS_SOLID, 1, Blue);
    surface.UseBrush(Red);
    // The first three boxes lack width, height or both, and still the calls must succeed.
    EXPECT_TRUE(win::Ellipse(surface.dc, 5, 5, 5, 20));
    EXPECT_TRUE(win::RoundRect(surface.dc, 5, 5, 20, 5, 4, 4));
    EXPECT_TRUE(win::Arc(surface.dc, 5, 5, 5, 5, 0, 0, 1, 1));
    // A box one pixel wide and high leaves no pixel either with this pen.
    EXPECT_TRUE(win::Ellipse(surface.dc, 7, 7, 8, 8));
    EXPECT_EQ(surface.Count(White), size_t{Surface::Width * Surface::Height});
}

// A box beyond the largest curved figure fails without drawing; one just inside it is
// drawn, and its fill covers the whole bitmap.
TEST(CurvedFigures, HugeBoxes) {
    Surface surface;
    surface.UsePen(win::PS_SOLID, 1, Blue);
    surface.UseBrush(Red);
    // The width of this box, INT_MAX - INT_MIN, does not fit in an int, so it has to be refused
    // without relying on int arithmetic.
    EXPECT_FALSE(win::Ellipse(surface.dc, INT_MIN, INT_MIN, INT_MAX, INT_MAX));
    EXPECT_FALSE(win::Ellipse(surface.dc, -200000, -200000, 200000, 200000));
    // The box is small here; the arc's start and end points alone are out of range.
    EXPECT_FALSE(win::Arc(surface.dc, 0, 0, 10, 10, INT_MAX, INT_MIN, INT_MIN, INT_MAX));
    EXPECT_EQ(surface.Count(White), size_t{Surface::Width * Surface::Height});
    // The bitmap lies near the centre of a figure 200000 wide, so the outline is far outside it
    // and only the brush shows.
    EXPECT_TRUE(win::Ellipse(surface.dc, -100000, -100000, 100000, 100000));
    // INT_MIN has no positive counterpart in an int, so taking the size of this corner height
    // needs care.
    EXPECT_TRUE(win::RoundRect(surface.dc, -100000, -100000, 100000, 100000, INT_MAX, INT_MIN));
    EXPECT_EQ(surface.Count(Red), size_t{Surface::Width * Surface::Height});
    surface.UsePen(win::PS_SOLID, 7, Blue);
    // The bitmap is all red by now, so any blue pixel comes from this arc, whose box is 200000
    // wide but only 10 high.
    EXPECT_TRUE(win::Arc(surface.dc, -100000, 10, 100000, 20, 0, 0, 1, 20));
    EXPECT_GT(surface.Count(Blue), 0u);
}

// Inside-frame pens no wider than the figure's box is wide and high stay inside it; wider
// ones, up to any width a pen can have, spill out of it (as the reference draws them) and
// still draw, except an arc's pen wider than the box is wide, which draws nothing (as the
// reference; tests/data/gdi-cases/arc-inside-wider.gdi).
TEST(CurvedFigures, InsideFramePensStayInside) {
    const RECT box{6, 5, 31, 22};
    // The box is 25 wide and 17 high, so widths 2 to 13 fit and 30, 255 and 32767 do not. No width
    // from 18 to 25 is tried.
    for (int width : {2, 3, 8, 12, 13, 30, 255, 32767}) {
        for (int kind = 0; kind < 3; ++kind) {
            // A new surface each time, since paint from an earlier figure would be counted too.
            Surface surface;
            surface.UsePen(win::PS_INSIDEFRAME, width, Blue);
            surface.UseBrush(Red);
            if (kind == 0) {
                EXPECT_TRUE(win::Ellipse(surface.dc, box.left, box.top, box.right, box.bottom));
            } else if (kind == 1) {
                EXPECT_TRUE(
                    win::RoundRect(surface.dc, box.left, box.top, box.right, box.bottom, 11, 8));
            } else {
                EXPECT_TRUE(
                    win::Arc(surface.dc, box.left, box.top, box.right, box.bottom, 40, 5, 0, 29));
            }
            const bool fits = width <= box.bottom - box.top && width <= box.right - box.left;
            // For an arc, each listed width that does not fit is also over 25, so it draws nothing
            // and skips the checks below.
            if (kind == 2 && width > box.right - box.left) {
                EXPECT_EQ(surface.Count(Blue), 0u) << "width " << width;
                continue;
            }
            // The check goes both ways: a pen that does not fit must paint outside, and keeping it
            // inside would fail as well.
            EXPECT_EQ(surface.PaintedOutside(box), !fits) << "width " << width << " kind " << kind;
            EXPECT_GT(surface.Count(Blue), 0u) << "width " << width << " kind " << kind;
        }
    }
}

// A stroke far larger than its clip sends only pixels of the clip and ends.
TEST(StrokeWidePath, HugeCoordinatesAndWidths) {
    const RECT clip{0, 0, 40, 30};
    const int64_t far = win::gdi::MaxDeviceCoordinate;
    // The last point lies inside the clip, so the stroke has pixels to send at every width, closed
    // or not. The others lie at the coordinate limit on opposite sides, so differences between
    // them reach twice that limit.
    std::vector<POINT> path{{static_cast<int>(-far), static_cast<int>(-far)},
                            {static_cast<int>(far), static_cast<int>(far)},
                            {static_cast<int>(far), static_cast<int>(-far)},
                            {20, 15}};
    for (int width : {2, 9, 255, INT_MAX}) {
        for (bool closed : {false, true}) {
            curvetest::RecordingSink sink;
            win::gdi::StrokeWidePath(path.data(), static_cast<int>(path.size()), closed, width,
                                     clip, sink);
            // Without this the loop below would pass when nothing was sent.
            EXPECT_FALSE(sink.spans.empty());
            for (const curvetest::Span& span : sink.spans) {
                EXPECT_TRUE(span.y >= clip.top && span.y < clip.bottom);
                EXPECT_TRUE(span.left >= clip.left && span.right <= clip.right);
            }
        }
    }
}

TEST(StrokeWidePath, NothingToStroke) {
    // All the calls share one sink, so a span from any of them fails the test.
    curvetest::RecordingSink sink;
    POINT point{5, 5};
    // The count says 3, but a null path must not be read.
    win::gdi::StrokeWidePath(nullptr, 3, false, 5, RECT{0, 0, 10, 10}, sink);
    win::gdi::StrokeWidePath(&point, 0, false, 5, RECT{0, 0, 10, 10}, sink);
    win::gdi::StrokeWidePath(&point, -4, true, 5, RECT{0, 0, 10, 10}, sink);
    // The last two calls have a valid path but nowhere to paint: one clip has its left beyond its
    // right, the other is out of reach of a stroke 5 wide at (5, 5).
    win::gdi::StrokeWidePath(&point, 1, false, 5, RECT{10, 0, 0, 10}, sink);
    win::gdi::StrokeWidePath(&point, 1, false, 5, RECT{20, 20, 30, 30}, sink);
    EXPECT_TRUE(sink.spans.empty());
}

} // namespace
