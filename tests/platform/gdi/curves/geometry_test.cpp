// The scan converters on their own, without device contexts: the shared reference
// scripts redrawn span by span into a plain canvas, compared with the real GDI's pixels.
#include "platform/gdi/scan_arc.h"
#include "platform/gdi/scan_ellipse.h"
#include "platform/gdi/scan_line.h"
#include "platform/gdi/scan_roundrect.h"
#include "platform/gdi/wide_pen.h"
#include "tests/platform/gdi/curves/canvas.h"
#include "tools/gdiscript/png_io.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace {

using curvetest::Canvas;
using curvetest::ColourSink;
using curvetest::Rgb;
using win::POINT;
using win::RECT;
namespace gdi = win::gdi;

constexpr uint32_t Black = 0;

// A figure with a one-pixel pen: the brush over its area, the pen over its outline.
void OnePixelFigure(Canvas& canvas, const gdi::CurvedShape& shape, uint32_t pen, uint32_t brush) {
    RECT all{0, 0, canvas.Width(), canvas.Height()};
    ColourSink fill(canvas, brush);
    gdi::FillShape(shape, all, fill);
    // The outline comes second, so the pen's colour wins on any pixel that both cover.
    ColourSink outline(canvas, pen);
    gdi::OutlineShape(shape, all, outline);
}

void NullPenFigure(Canvas& canvas, const gdi::CurvedShape& shape, uint32_t brush) {
    ColourSink fill(canvas, brush);
    gdi::FillShape(shape, RECT{0, 0, canvas.Width(), canvas.Height()}, fill);
}

// An arc with a one-pixel pen: its last pixel left out unless it is the whole ellipse.
void OnePixelArc(Canvas& canvas, const RECT& box, POINT start, POINT end, uint32_t pen) {
    bool whole = false;
    std::vector<POINT> arc =
        gdi::SelectArc(gdi::OutlinePixels(gdi::EllipseShape(box)), box, start, end, &whole);
    // SelectArc reports through whole that the points select the entire ellipse, as equal start
    // and end points do; then there is no end pixel to drop. The check for an empty arc is needed
    // because pop_back on an empty vector is undefined.
    if (!whole && !arc.empty()) {
        arc.pop_back();
    }
    for (const POINT& pixel : arc) {
        // A pixel is a span one wide, as spans stop before their right edge.
        canvas.Paint(pixel.y, pixel.x, pixel.x + 1, pen);
    }
}

// The clip is the whole canvas. When closed is set the path also runs from its last point back to
// its first, so callers do not repeat the first point.
void Wide(Canvas& canvas, std::vector<POINT> path, bool closed, int width, uint32_t pen) {
    ColourSink sink(canvas, pen);
    gdi::StrokeWidePath(path.data(), static_cast<int>(path.size()), closed, width,
                        RECT{0, 0, canvas.Width(), canvas.Height()}, sink);
}

void Line(Canvas& canvas, POINT from, POINT to, uint32_t pen) {
    ColourSink sink(canvas, pen);
    gdi::ScanLine(from, to, RECT{0, 0, canvas.Width(), canvas.Height()}, sink);
}

// One reference picture and the calls that redraw it. The name is both the stem of the PNG file
// and, with its hyphens replaced, part of the test's name.
struct GeometryCase {
    std::string name;
    // Pixels the reference is known to have wrong.
    std::vector<std::pair<int, int>> referenceFaults;
    std::function<void(Canvas&)> draw;
};

// GoogleTest finds this by its name when it prints a parameter; without it a failure would show
// the raw bytes of the struct.
void PrintTo(const GeometryCase& item, std::ostream* out) {
    *out << item.name;
}

std::vector<GeometryCase> Cases() {
    return {
        {"ellipse-pen1",
         {},
         [](Canvas& c) {
             // Squares of 1 to 8 pixels a side come first, then larger boxes, both wide and tall:
             // 17 x 9, 29 x 19, 9 x 19 and 20 x 7.
             const RECT boxes[] = {{1, 1, 2, 2},    {3, 1, 5, 3},     {6, 1, 9, 4},
                                   {10, 1, 14, 5},  {15, 1, 20, 6},   {21, 1, 27, 7},
                                   {28, 1, 35, 8},  {36, 1, 44, 9},   {45, 1, 62, 10},
                                   {1, 12, 30, 31}, {32, 12, 41, 31}, {43, 12, 63, 19}};
             for (const RECT& box : boxes) {
                 OnePixelFigure(c, gdi::EllipseShape(box), Black, Rgb(255, 204, 0));
             }
         }},
        {"ellipse-nullpen",
         {},
         [](Canvas& c) {
             const RECT boxes[] = {
                 {1, 1, 20, 14}, {22, 1, 46, 30}, {2, 16, 9, 23}, {10, 16, 11, 17}};
             for (const RECT& box : boxes) {
                 NullPenFigure(c, gdi::NullPenEllipseShape(box), Rgb(0, 102, 204));
             }
         }},
        {"roundrect-pen1",
         {},
         [](Canvas& c) {
             // The corner sizes run from none at all (0 x 0) to 40 x 40, which is larger than its
             // box of 19 x 19.
             const struct {
                 RECT box;
                 int cornerWidth;
                 int cornerHeight;
             } figures[] = {{{1, 1, 30, 18}, 8, 8},
                            {{32, 1, 63, 18}, 16, 6},
                            {{1, 20, 20, 39}, 40, 40},
                            {{22, 20, 40, 39}, 2, 2},
                            {{42, 20, 63, 39}, 0, 0}};
             for (const auto& figure : figures) {
                 OnePixelFigure(
                     c, gdi::RoundRectShape(figure.box, figure.cornerWidth, figure.cornerHeight),
                     Black, Rgb(255, 204, 204));
             }
         }},
        {"roundrect-nullpen",
         {},
         [](Canvas& c) {
             NullPenFigure(c, gdi::NullPenRoundRectShape(RECT{1, 1, 24, 22}, 10, 10),
                           Rgb(102, 0, 153));
             NullPenFigure(c, gdi::NullPenRoundRectShape(RECT{26, 1, 47, 22}, 6, 14),
                           Rgb(102, 0, 153));
         }},
        {"arc-pen1",
         {{16, 25}},
         [](Canvas& c) {
             // The second and fourth arcs have boxes of equal size but start from opposite sides,
             // so they cover opposite halves. The third starts and ends at the same point and is
             // the whole ellipse.
             OnePixelArc(c, RECT{1, 1, 30, 22}, POINT{30, 11}, POINT{15, 1}, Black);
             OnePixelArc(c, RECT{33, 1, 62, 22}, POINT{62, 11}, POINT{33, 11}, Black);
             OnePixelArc(c, RECT{1, 25, 30, 46}, POINT{15, 25}, POINT{15, 25}, Black);
             OnePixelArc(c, RECT{33, 25, 62, 46}, POINT{33, 35}, POINT{62, 35}, Black);
         }},
        {"lines-wide",
         {},
         [](Canvas& c) {
             Wide(c, {{6, 6}, {40, 6}}, false, 4, Black);
             Wide(c, {{6, 14}, {40, 26}}, false, 4, Black);
             // Drawn last so that it lies over the slanted wide line where they cross, near x =
             // 30.
             Line(c, POINT{4, 28}, POINT{44, 20}, Rgb(255, 0, 0));
         }},
        {"polyline-open",
         {},
         [](Canvas& c) {
             // Five points make four lines. The figure stays open: it ends at (2, 5), short of its
             // start at (2, 2).
             const POINT thin[] = {{2, 2}, {20, 2}, {20, 20}, {2, 20}, {2, 5}};
             for (int i = 0; i + 1 < 5; ++i) {
                 Line(c, thin[i], thin[i + 1], Black);
             }
             Wide(c, {{26, 4}, {44, 10}, {30, 28}, {46, 28}}, false, 3, Rgb(204, 0, 0));
         }},
        {"rect-wide-solid",
         {},
         [](Canvas& c) {
             // The fill covers the inside of the path, the pen is centred on it.
             for (int y = 7; y < 25; ++y) {
                 c.Paint(y, 7, 39, Rgb(204, 204, 204));
             }
             // At 4 pixels wide the pen reaches into the filled area, so it is stroked after the
             // fill. Four points are enough, since closing the path adds the left side.
             Wide(c, {{6, 6}, {39, 6}, {39, 25}, {6, 25}}, true, 4, Rgb(0, 0, 128));
         }},
    };
}

class GeometryReference : public testing::TestWithParam<GeometryCase> {};

TEST_P(GeometryReference, MatchesTheRealGdi) {
    const GeometryCase& item = GetParam();
    gdiscript::Image reference;
    std::string error;
    ASSERT_TRUE(gdiscript::ReadPng(
        std::string(QVN_GDI_REFERENCE_DIR) + "/cases/" + item.name + ".png", &reference, &error))
        << error;
    // With the size taken from the reference, the comparison below can differ in pixels but not in
    // size.
    Canvas canvas(reference.width, reference.height);
    item.draw(canvas);
    // Paint clips, so a converter that ignored its clip could still give matching pixels; this
    // check catches it.
    EXPECT_FALSE(canvas.PaintedOutside());
    gdiscript::Image ours = canvas.Image();
    // Known faults are taken over from the reference in a copy, so they drop out of the count
    // whatever was drawn there.
    for (auto [x, y] : item.referenceFaults) {
        ours.pixels[static_cast<size_t>(y) * static_cast<size_t>(ours.width) + x] =
            reference.At(x, y);
    }
    int count = 0;
    std::string where = curvetest::DescribeDifferences(ours, reference, &count);
    EXPECT_EQ(count, 0) << item.name << ": pixels differ at" << where;
}

std::string CaseName(const testing::TestParamInfo<GeometryCase>& info) {
    std::string name = info.param.name;
    // GoogleTest allows only letters, digits and underscores in these names, so ellipse-pen1
    // becomes ellipse_pen1.
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(SharedCases, GeometryReference, testing::ValuesIn(Cases()), CaseName);

// The known fault of the reference is real: drawing the whole ellipse paints the pixel
// the reference leaves out.
TEST(GeometryReference, WholeEllipseArcHasEveryPixel) {
    Canvas canvas(64, 48);
    OnePixelArc(canvas, RECT{1, 25, 30, 46}, POINT{15, 25}, POINT{15, 25}, Black);
    EXPECT_EQ(canvas.At(16, 25), Black);
    Canvas full(64, 48);
    // The brush is the canvas's own white, so only the outline can show, and the arc must equal it
    // pixel for pixel.
    OnePixelFigure(full, gdi::EllipseShape(RECT{1, 25, 30, 46}), Black, curvetest::White);
    EXPECT_EQ(canvas.Image().pixels, full.Image().pixels);
}

} // namespace
