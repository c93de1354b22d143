// Curved figures painted from the pixels kept from an earlier figure of the same shape
// (curve_cache.h) must paint what a figure scanned afresh paints: wherever they are
// drawn, however they are clipped, and only for a figure of exactly that shape and pen.
#include "platform/gdi/curve_cache.h"
#include "tests/platform/gdi/gdi_test_support.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace gdi_test;

constexpr COLORREF Red = RGB(255, 0, 0);
constexpr COLORREF Blue = RGB(0, 0, 255);

// A figure drawn with its top left at (x, y).
struct Figure {
    std::string name;
    int penStyle = PS_SOLID;
    int penWidth = 1;
    // When set, penStyle and penWidth are not used.
    bool nullPen = false;
    bool patternBrush = false;
    std::function<BOOL(HDC, int, int)> draw;
};

HBRUSH PatternBrush() {
    // Each row of 8 pixels takes one byte, padded with a zero byte because CreateBitmap wants rows
    // of whole 16-bit words.
    uint8_t rows[16] = {0x81, 0, 0x42, 0, 0x24, 0, 0x18, 0, 0x18, 0, 0x24, 0, 0x42, 0, 0x81, 0};
    HBITMAP bits = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH brush = CreatePatternBrush(bits);
    // The brush is used after its bitmap is gone, so it may not depend on it.
    DeleteObject(bits);
    return brush;
}

// The pixels of a 60 x 50 canvas with the figure drawn at (x, y).
std::vector<COLORREF> Draw(const Figure& figure, int x, int y) {
    // The curve cache is left as it is, so the figure may be painted from pixels that an earlier
    // call left there.
    Canvas canvas(60, 50);
    HPEN pen = figure.nullPen ? HPEN(GetStockObject(NULL_PEN))
                              : CreatePen(figure.penStyle, figure.penWidth, Blue);
    HBRUSH brush = figure.patternBrush ? PatternBrush() : CreateSolidBrush(Red);
    HGDIOBJ previousPen = SelectObject(canvas.dc, pen);
    HGDIOBJ previousBrush = SelectObject(canvas.dc, brush);
    EXPECT_TRUE(figure.draw(canvas.dc, x, y)) << figure.name;
    // The pen and brush come out of the device context before they are deleted, as GDI does not
    // delete an object that is still selected.
    SelectObject(canvas.dc, previousPen);
    SelectObject(canvas.dc, previousBrush);
    DeleteObject(pen);
    DeleteObject(brush);
    std::vector<COLORREF> pixels;
    for (int row = 0; row < canvas.height; ++row) {
        for (int column = 0; column < canvas.width; ++column) {
            pixels.push_back(canvas.At(column, row));
        }
    }
    return pixels;
}

// The same figure scanned afresh: nothing kept from before.
std::vector<COLORREF> DrawAfresh(const Figure& figure, int x, int y) {
    // Only what was kept before is dropped. The figure drawn next is scanned and can itself be
    // kept, which is how the tests below fill the cache with one known figure.
    gdi::TheCurveCache().Clear();
    return Draw(figure, x, y);
}

// Tests pick figures from this list by index: 2 is the ellipse with a wide pen and 3 the one with
// an inside-frame pen. Keep these places when adding figures.
std::vector<Figure> Figures() {
    auto ellipse = [](int w, int h) {
        return [=](HDC dc, int x, int y) { return Ellipse(dc, x, y, x + w, y + h); };
    };
    auto roundRect = [](int w, int h, int cw, int ch) {
        return [=](HDC dc, int x, int y) { return RoundRect(dc, x, y, x + w, y + h, cw, ch); };
    };
    // The start and end points are given relative to the box's corner and move with it, so the arc
    // keeps its shape wherever it is drawn. They may lie outside the box, as (40, 3) does for one
    // 30 wide.
    auto arc = [](int w, int h, int sx, int sy, int ex, int ey) {
        return [=](HDC dc, int x, int y) {
            return Arc(dc, x, y, x + w, y + h, x + sx, y + sy, x + ex, y + ey);
        };
    };
    return {
        {"ellipse, one-pixel pen", PS_SOLID, 1, false, false, ellipse(31, 22)},
        {"ellipse, null pen", PS_SOLID, 1, true, false, ellipse(31, 22)},
        {"ellipse, wide pen", PS_SOLID, 4, false, false, ellipse(31, 22)},
        {"ellipse, inside frame", PS_INSIDEFRAME, 5, false, true, ellipse(31, 22)},
        {"round rectangle, one-pixel pen", PS_SOLID, 1, false, true, roundRect(33, 20, 11, 7)},
        {"round rectangle, inside frame", PS_INSIDEFRAME, 3, false, false,
         roundRect(33, 20, 11, 7)},
        {"arc, one-pixel pen", PS_SOLID, 1, false, false, arc(30, 24, 40, 3, -5, 20)},
        {"arc, wide pen", PS_SOLID, 6, false, false, arc(30, 24, 40, 3, -5, 20)},
        {"arc, inside frame", PS_INSIDEFRAME, 3, false, false, arc(30, 24, 15, -9, 15, 40)},
    };
}

TEST(KeptFigures, AFigureDrawnAgainElsewherePaintsWhatAFreshOneDoes) {
    // Moved within the canvas, and moved partly out of it on each side.
    const std::pair<int, int> places[] = {{20, 17}, {-15, -11}, {45, 38}, {-9, 30}};
    for (const Figure& figure : Figures()) {
        DrawAfresh(figure, 4, 3);
        for (auto [x, y] : places) {
            std::vector<COLORREF> kept = Draw(figure, x, y);
            EXPECT_EQ(kept, DrawAfresh(figure, x, y)) << figure.name << " at " << x << ", " << y;
            // The fresh drawing cleared the cache and left the figure as drawn at this place.
            // Drawing it again at (4, 3) makes each place start from the same kept figure.
            DrawAfresh(figure, 4, 3);
        }
    }
}

TEST(KeptFigures, FiguresOfAnotherShapeOrPenAreNotPaintedFromThem) {
    const Figure base = Figures()[3]; // an ellipse with an inside-frame pen of width 5
    std::vector<Figure> others;
    // Each variant is a copy of the base with one member changed besides its name.
    auto changed = [&](std::string name, auto change) {
        Figure other = base;
        other.name = name;
        change(other);
        others.push_back(other);
    };
    changed("wider box", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) { return Ellipse(dc, x, y, x + 32, y + 22); };
    });
    changed("higher box", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) { return Ellipse(dc, x, y, x + 31, y + 23); };
    });
    changed("wider pen", [](Figure& f) { f.penWidth = 6; });
    changed("centred pen", [](Figure& f) { f.penStyle = PS_SOLID; });
    changed("one-pixel pen", [](Figure& f) { f.penWidth = 1; });
    changed("null pen", [](Figure& f) { f.nullPen = true; });
    changed("round rectangle", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) { return RoundRect(dc, x, y, x + 31, y + 22, 9, 9); };
    });
    changed("other corners", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) { return RoundRect(dc, x, y, x + 31, y + 22, 9, 10); };
    });
    changed("arc", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) {
            return Arc(dc, x, y, x + 31, y + 22, x + 40, y + 3, x - 5, y + 20);
        };
    });
    changed("other arc end", [](Figure& f) {
        f.draw = [](HDC dc, int x, int y) {
            return Arc(dc, x, y, x + 31, y + 22, x + 40, y + 3, x - 5, y + 21);
        };
    });
    for (const Figure& other : others) {
        // Leaves only the base figure to be found in the cache. The variant is then drawn at the
        // same place, so if its change were overlooked in the lookup, the base's pixels would come
        // out: an ellipse 32 wide would be painted 31 wide.
        DrawAfresh(base, 6, 5);
        std::vector<COLORREF> after = Draw(other, 6, 5);
        EXPECT_EQ(after, DrawAfresh(other, 6, 5)) << other.name;
    }
}

TEST(KeptFigures, ManyFiguresLeaveEveryFigureRight) {
    // More figures than are kept: the early ones are forgotten, the late ones kept.
    gdi::TheCurveCache().Clear();
    Figure figure = Figures()[2];
    std::vector<std::vector<COLORREF>> first;
    // All 300 boxes differ. Sizes 4 and 41, for example, are both 24 wide, since both leave 4 when
    // divided by 37, but they are 14 and 23 high.
    for (int size = 4; size < 304; ++size) {
        figure.draw = [size](HDC dc, int x, int y) {
            return Ellipse(dc, x, y, x + 20 + size % 37, y + 10 + size % 29 + size / 37);
        };
        first.push_back(Draw(figure, 2 + size % 5, 3));
    }
    // Nine sizes from 4 to 300, early and late ones alike. Steps of 37 make them all 24 wide, so
    // only the height tells their shapes apart.
    for (int size = 4; size < 304; size += 37) {
        figure.draw = [size](HDC dc, int x, int y) {
            return Ellipse(dc, x, y, x + 20 + size % 37, y + 10 + size % 29 + size / 37);
        };
        EXPECT_EQ(Draw(figure, 2 + size % 5, 3), first[static_cast<size_t>(size - 4)]) << size;
    }
}

} // namespace
