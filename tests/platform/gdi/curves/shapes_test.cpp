// Properties of the curved shapes, the arc selection and the wide-pen stroke that follow
// from their definitions, checked over many sizes.
#include "platform/gdi/scan_arc.h"
#include "platform/gdi/scan_ellipse.h"
#include "platform/gdi/scan_roundrect.h"
#include "platform/gdi/wide_pen.h"
#include "tests/platform/gdi/curves/canvas.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using curvetest::RecordingSink;
using win::POINT;
using win::RECT;
namespace gdi = win::gdi;

using PixelSet = std::set<std::pair<int, int>>;

// Turns a shape's rows into absolute pixels. A run's left and right count from box.left, with
// right exclusive, and row i lies at box.top + i. A row whose left is not below its right adds
// nothing, so blunt tips and empty shapes need no special case.
PixelSet AreaOf(const gdi::CurvedShape& shape) {
    PixelSet pixels;
    for (size_t i = 0; i < shape.rows.size(); ++i) {
        for (int x = shape.rows[i].left; x < shape.rows[i].right; ++x) {
            pixels.insert({shape.box.left + x, shape.box.top + static_cast<int>(i)});
        }
    }
    return pixels;
}

// Unlike the rows of a shape, spans already carry absolute coordinates. The set merges repeats, so
// a pixel sent twice goes unnoticed here; Stroke makes that check itself.
PixelSet PixelsOf(const std::vector<curvetest::Span>& spans) {
    PixelSet pixels;
    for (const curvetest::Span& span : spans) {
        for (int x = span.left; x < span.right; ++x) {
            pixels.insert({x, span.y});
        }
    }
    return pixels;
}

// Rows as text, '#' for each pixel of the area, for small expected grids.
std::vector<std::string> Grid(const gdi::CurvedShape& shape) {
    // The text depends on the box's size but not on its place, so shapes at different positions
    // can be compared through their grids. Runs must stay within 0 to width, since they index the
    // row directly.
    int width = shape.box.right - shape.box.left;
    std::vector<std::string> rows;
    for (const gdi::RowRun& run : shape.rows) {
        std::string row(static_cast<size_t>(width), '.');
        for (int x = run.left; x < run.right; ++x) {
            row[static_cast<size_t>(x)] = '#';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(EllipseShape, SmallBoxes) {
    using Rows = std::vector<std::string>;
    // A side of two pixels or fewer leaves no room for rounding, so the 2 x 3 and 1 x 3 boxes come
    // out full. A box of one pixel and a box of zero width give no rows at all, rather than rows
    // that are empty.
    EXPECT_EQ(Grid(gdi::EllipseShape(RECT{0, 0, 3, 3})), (Rows{".#.", "###", ".#."}));
    EXPECT_EQ(Grid(gdi::EllipseShape(RECT{0, 0, 4, 4})), (Rows{".##.", "####", "####", ".##."}));
    EXPECT_EQ(Grid(gdi::EllipseShape(RECT{0, 0, 5, 3})), (Rows{".###.", "#####", ".###."}));
    EXPECT_EQ(Grid(gdi::EllipseShape(RECT{0, 0, 2, 3})), (Rows{"##", "##", "##"}));
    EXPECT_EQ(Grid(gdi::EllipseShape(RECT{0, 0, 1, 3})), (Rows{"#", "#", "#"}));
    EXPECT_TRUE(gdi::EllipseShape(RECT{5, 5, 6, 6}).rows.empty());
    EXPECT_TRUE(gdi::EllipseShape(RECT{5, 5, 5, 9}).rows.empty());
    // Under the null pen a box at most two pixels across loses its last column and row.
    EXPECT_EQ(Grid(gdi::NullPenEllipseShape(RECT{0, 0, 2, 2})), (Rows{"#."}));
    // Losing the last column and row turns 2 x 5 into 1 x 4, which is four pixels. A box one pixel
    // wide loses its only column and so has no area, while from 4 x 4 the null pen changes
    // nothing.
    EXPECT_EQ(AreaOf(gdi::NullPenEllipseShape(RECT{0, 0, 2, 5})).size(), 4u);
    EXPECT_TRUE(AreaOf(gdi::NullPenEllipseShape(RECT{0, 0, 1, 5})).empty());
    EXPECT_EQ(Grid(gdi::NullPenEllipseShape(RECT{0, 0, 4, 4})),
              Grid(gdi::EllipseShape(RECT{0, 0, 4, 4})));
}

// Every ellipse is symmetric about its middle column and row, widest in the middle, and a
// circle is symmetric about its diagonal.
TEST(EllipseShape, SymmetricForEverySize) {
    for (int width = 3; width <= 48; ++width) {
        for (int height = 3; height <= 48; ++height) {
            gdi::CurvedShape shape = gdi::EllipseShape(RECT{0, 0, width, height});
            // An assertion rather than an expectation, because the loop below indexes rows up to
            // height - 1.
            ASSERT_EQ(shape.rows.size(), static_cast<size_t>(height));
            // A blunt-tipped ellipse leaves its top and bottom rows empty, both together.
            const bool blunt = shape.rows.front().left >= shape.rows.front().right;
            for (int y = 0; y < height; ++y) {
                const gdi::RowRun& run = shape.rows[static_cast<size_t>(y)];
                const gdi::RowRun& mirror = shape.rows[static_cast<size_t>(height - 1 - y)];
                // Empty tips have no meaningful edges, so the symmetry checks below skip them.
                // What is still required is that the opposite row is empty too.
                if (blunt && (y == 0 || y == height - 1)) {
                    EXPECT_GE(mirror.left, mirror.right) << width << "x" << height;
                    continue;
                }
                ASSERT_LT(run.left, run.right) << width << "x" << height << " row " << y;
                // Equal margins on both sides mean left = width - right, hence the sum. In a width
                // of 5, a run from 1 to 4 has one free pixel on each side and 1 + 4 = 5.
                EXPECT_EQ(run.left + run.right, width) << width << "x" << height;
                EXPECT_EQ(run.left, mirror.left);
                // Walks the upper half only, where each row must start no further right than the
                // one above it. For height 5 this compares rows 0 with 1 and 1 with 2; for height
                // 4 the last comparison is row 1 with its own mirror, row 2. The lower half
                // follows from the mirror check.
                if (2 * y + 1 < height) {
                    EXPECT_GE(run.left, shape.rows[static_cast<size_t>(y + 1)].left);
                }
            }
            // height / 2 is the middle row, or the lower of the two middle rows when the height is
            // even. It must touch the box's left edge, and by the symmetry above also the right
            // one.
            EXPECT_EQ(shape.rows[static_cast<size_t>(height / 2)].left, 0);
        }
    }
    for (int size = 3; size <= 80; ++size) {
        // With the box at the origin, reflection in the diagonal is a plain swap of x and y. At
        // another position the box's offset would have to be taken off first.
        PixelSet area = AreaOf(gdi::EllipseShape(RECT{0, 0, size, size}));
        for (auto [x, y] : area) {
            EXPECT_TRUE(area.count({y, x})) << size << ": (" << x << ", " << y << ")";
        }
    }
}

// A tall ellipse whose two outermost rows would be equally wide ends at the inner one, as
// the reference draws it; ellipses narrower than five pixels, and flat ones, keep their
// tips.
TEST(EllipseShape, TallEllipsesWithEqualTipRowsLoseThem) {
    // The cases pair blunt ellipses with near ones that keep their tips: width 6 is blunt at
    // height 31 but not at 16, and 6 x 31 is blunt while the same box on its side, 31 x 6, is not.
    const struct {
        int width;
        int height;
        bool blunt;
    } cases[] = {{6, 31, true},  {8, 45, true},  {5, 32, true},  {6, 16, false},
                 {7, 60, false}, {9, 60, false}, {4, 31, false}, {31, 6, false}};
    for (const auto& item : cases) {
        gdi::CurvedShape shape = gdi::EllipseShape(RECT{0, 0, item.width, item.height});
        const gdi::RowRun& top = shape.rows.front();
        const gdi::RowRun& next = shape.rows[1];
        EXPECT_EQ(top.left >= top.right, item.blunt) << item.width << "x" << item.height;
        EXPECT_EQ(shape.rows.back().left >= shape.rows.back().right, item.blunt);
        // Just one row is lost at each end: the row next to the tip must still hold pixels.
        EXPECT_LT(next.left, next.right);
    }
}

// The outline is the part of the area with a neighbour outside it: what is left is the
// area's inside.
TEST(EllipseShape, OutlineIsTheAreasBorder) {
    for (auto [width, height] : {std::pair{7, 5}, {12, 30}, {33, 33}, {64, 9}, {3, 11}}) {
        gdi::CurvedShape shape = gdi::EllipseShape(RECT{10, 20, 10 + width, 20 + height});
        PixelSet area = AreaOf(shape);
        RecordingSink sink;
        // The clip is larger than all of the boxes, the widest ending at x = 74 and the tallest at
        // y = 53, so it cuts nothing and the whole outline arrives in the sink.
        gdi::OutlineShape(shape, RECT{0, 0, 200, 200}, sink);
        PixelSet outline = PixelsOf(sink.spans);
        for (auto [x, y] : area) {
            // Neighbours count in the four straight directions. A pixel with just a diagonal
            // neighbour outside the area is inner and must not be in the outline.
            bool inner = area.count({x - 1, y}) && area.count({x + 1, y}) &&
                         area.count({x, y - 1}) && area.count({x, y + 1});
            EXPECT_EQ(outline.count({x, y}) == 0, inner) << width << "x" << height;
        }
        for (auto pixel : outline) {
            EXPECT_TRUE(area.count(pixel));
        }
    }
}

TEST(EllipseShape, ClipLimitsTheRows) {
    gdi::CurvedShape shape = gdi::EllipseShape(RECT{-50, -50, 150, 150});
    RecordingSink sink;
    // The circle is 200 pixels across with its middle near (50, 50), so the small clip lies wholly
    // inside it. Each of the clip's four rows, 10 to 13, must therefore arrive cut to exactly 10
    // to 20.
    gdi::FillShape(shape, RECT{10, 10, 20, 14}, sink);
    ASSERT_EQ(sink.spans.size(), 4u);
    for (const curvetest::Span& span : sink.spans) {
        EXPECT_EQ(span.left, 10);
        EXPECT_EQ(span.right, 20);
    }
}

TEST(RoundRectShape, CornersAreEllipseQuarters) {
    gdi::CurvedShape ellipse = gdi::EllipseShape(RECT{0, 0, 9, 7});
    gdi::CurvedShape rounded = gdi::RoundRectShape(RECT{0, 0, 30, 20}, 9, 7);
    for (int y = 0; y < 20; ++y) {
        const gdi::RowRun& run = rounded.rows[static_cast<size_t>(y)];
        // Maps a row of the rounded rectangle to a row of the 9 x 7 ellipse. Rows 0 to 3 use the
        // same number, rows 16 to 19 become 3 to 6, and -1 marks the straight part between them.
        // The ellipse's middle row 3 serves both the top and the bottom corners.
        int corner = y < 4 ? y : (y >= 16 ? y - 13 : -1);
        if (corner < 0) {
            EXPECT_EQ(run.left, 0);
            EXPECT_EQ(run.right, 30);
        } else {
            EXPECT_EQ(run.left, ellipse.rows[static_cast<size_t>(corner)].left);
            // The right corners are the ellipse's right half moved by 30 - 9 = 21 columns, so an
            // ellipse row ending at 9 ends at 30, the rectangle's edge.
            EXPECT_EQ(run.right, 30 - 9 + ellipse.rows[static_cast<size_t>(corner)].right);
        }
    }
}

TEST(RoundRectShape, CornerSizesAreLimitedAndTakenAsMagnitudes) {
    RECT box{3, 4, 23, 19};
    // The box is 20 x 15, so a corner of 100 x 100 is cut down to the box itself and the four
    // quarters meet as one ellipse.
    EXPECT_EQ(Grid(gdi::RoundRectShape(box, 100, 100)), Grid(gdi::EllipseShape(box)));
    EXPECT_EQ(Grid(gdi::RoundRectShape(box, -8, -6)), Grid(gdi::RoundRectShape(box, 8, 6)));
    // A corner of two pixels or fewer in one direction leaves the rectangle square whatever the
    // other size is; the first check varies the width and the second the height. The null pen
    // takes off the last column and row, giving 19 x 14.
    for (int corner : {0, 1, 2}) {
        EXPECT_EQ(AreaOf(gdi::RoundRectShape(box, corner, 9)).size(), 20u * 15u);
        EXPECT_EQ(AreaOf(gdi::NullPenRoundRectShape(box, 9, corner)).size(), 19u * 14u);
    }
}

// The pixels of the outline of a circle with a given sign of x and y.
std::vector<POINT> CircleOutline(int size) {
    return gdi::OutlinePixels(gdi::EllipseShape(RECT{0, 0, size, size}));
}

TEST(SelectArc, QuarterOfACircle) {
    const int size = 21; // centre pixel (10, 10)
    bool whole = true;
    // The two points only give directions from the centre and may lie far outside the box: here
    // straight right and straight up, as y grows downwards. The flag starts out true so that the
    // check below proves the call wrote false.
    std::vector<POINT> arc = gdi::SelectArc(CircleOutline(size), RECT{0, 0, size, size},
                                            POINT{100, 10}, POINT{10, -100}, &whole);
    EXPECT_FALSE(whole);
    std::set<std::pair<int, int>> selected;
    for (const POINT& pixel : arc) {
        selected.insert({pixel.x, pixel.y});
    }
    for (const POINT& pixel : CircleOutline(size)) {
        // The quadrant takes in both axes, so the start ray's pixel at the right is expected in
        // the arc. Only the end ray's pixels are taken out again.
        bool upperRight = pixel.x >= 10 && pixel.y <= 10;
        // The end ray's own pixel (straight up) does not belong to the arc.
        bool onEnd = pixel.x == 10 && pixel.y < 10;
        EXPECT_EQ(selected.count({pixel.x, pixel.y}) == 1, upperRight && !onEnd)
            << pixel.x << ", " << pixel.y;
    }
    // Counterclockwise from the start: first on the right, last at the top.
    ASSERT_FALSE(arc.empty());
    EXPECT_EQ(arc.front().x, 20);
    EXPECT_LT(arc.back().y, 2);
}

TEST(SelectArc, WholeEllipse) {
    // The box's centre pixel is (15, 10). From there (25, 5) is 10 right and 5 up and (35, 0) is
    // 20 right and 10 up: one direction at two distances, which selects the whole ellipse just as
    // equal points do.
    const struct {
        RECT box;
        POINT start;
        POINT end;
    } cases[] = {
        {{0, 0, 31, 21}, {40, 3}, {40, 3}},   // equal points
        {{0, 0, 31, 21}, {25, 5}, {35, 0}},   // one direction
        {{0, 0, 31, 21}, {15, 10}, {15, 10}}, // both at the centre
    };
    for (const auto& item : cases) {
        std::vector<POINT> outline = gdi::OutlinePixels(gdi::EllipseShape(item.box));
        bool whole = false;
        std::vector<POINT> arc = gdi::SelectArc(outline, item.box, item.start, item.end, &whole);
        EXPECT_TRUE(whole) << item.start.x << ", " << item.start.y;
        EXPECT_EQ(arc.size(), outline.size());
    }
    RECT box{0, 0, 31, 21};
    std::vector<POINT> outline = gdi::OutlinePixels(gdi::EllipseShape(box));
    bool whole = true;
    // The points share a height but lie on opposite sides of the centre, so their directions
    // differ and the result is a part of the ellipse.
    gdi::SelectArc(outline, box, POINT{40, 3}, POINT{-40, 3}, &whole);
    EXPECT_FALSE(whole);
}

TEST(SelectArc, OppositeArcsShareOnlyTheirEnds) {
    RECT box{0, 0, 30, 22};
    std::vector<POINT> outline = gdi::OutlinePixels(gdi::EllipseShape(box));
    POINT a{100, -37};
    POINT b{-61, 80};
    bool whole = false;
    std::vector<POINT> first = gdi::SelectArc(outline, box, a, b, &whole);
    std::vector<POINT> second = gdi::SelectArc(outline, box, b, a, &whole);
    // An arc takes the pixel on its start ray and leaves out the one on its end ray. Swapping a
    // and b therefore gives each outline pixel to exactly one of the two arcs, and the sizes add
    // up with nothing counted twice.
    EXPECT_EQ(first.size() + second.size(), outline.size());
}

TEST(SelectArc, APenOfOnePixelLeavesOutOnlyTheLastPixel) {
    const RECT boxes[] = {
        {0, 0, 31, 21}, {0, 0, 30, 22}, {5, 3, 26, 24}, {-4, 2, 7, 41}, {0, 0, 2, 9}};
    // The same end points are used with boxes of different centres, so a pair that gives the whole
    // ellipse in one box may give a partial arc in another.
    const std::pair<POINT, POINT> ends[] = {
        {{100, 10}, {10, -100}}, {{100, -37}, {-61, 80}}, {{-61, 80}, {100, -37}},
        {{15, 10}, {40, 10}},    {{40, 3}, {40, 3}},      {{25, 5}, {35, 0}},
        {{0, 0}, {0, 1}},        {{15, 40}, {15, -40}},   {{-3, 11}, {16, 11}}};
    for (const RECT& box : boxes) {
        std::vector<POINT> outline = gdi::OutlinePixels(gdi::EllipseShape(box));
        for (const auto& [start, end] : ends) {
            bool whole = false;
            std::vector<POINT> arc = gdi::SelectArc(outline, box, start, end, &whole);
            // A partial arc comes in drawing order, so its last pixel is the one at the back. A
            // whole ellipse has no end and keeps all its pixels.
            if (!whole && !arc.empty()) {
                arc.pop_back();
            }
            std::vector<POINT> painted = gdi::ArcWithoutLastPixel(outline, box, start, end);
            auto key = [](const POINT& p) { return std::pair<int, int>{p.x, p.y}; };
            PixelSet expected;
            PixelSet got;
            for (const POINT& pixel : arc) {
                expected.insert(key(pixel));
            }
            for (const POINT& pixel : painted) {
                // The comparison of sets below cannot see repeats, so the painted list is checked
                // for them while the set is filled.
                EXPECT_TRUE(got.insert(key(pixel)).second)
                    << "twice: " << pixel.x << ", " << pixel.y;
            }
            EXPECT_EQ(got, expected)
                << box.left << " " << box.top << " " << box.right << " " << box.bottom << ": "
                << start.x << ", " << start.y << " to " << end.x << ", " << end.y;
        }
    }
}

TEST(OutlineAroundCentre, IsTheOutlineSortedAroundTheCentre) {
    // Round, flat, tall and tiny figures, whose walk around the figure is or is not
    // already in order.
    for (int width = 1; width <= 40; width += 3) {
        for (int height = 1; height <= 60; height += 7) {
            RECT box{-3, 5, -3 + width, 5 + height};
            for (const gdi::CurvedShape& shape :
                 {gdi::EllipseShape(box), gdi::RoundRectShape(box, 9, 5),
                  gdi::RoundRectShape(box, 30, 30)}) {
                std::vector<POINT> expected = gdi::OutlinePixels(shape);
                // The sorted outline is the slow but plain definition of the order.
                // OutlineAroundCentre has to give the same sequence pixel by pixel, not merely the
                // same set.
                gdi::SortAroundCentre(expected, gdi::CentreOf(box));
                std::vector<POINT> walked = gdi::OutlineAroundCentre(shape);
                ASSERT_EQ(walked.size(), expected.size()) << width << " x " << height;
                for (size_t i = 0; i < walked.size(); ++i) {
                    ASSERT_TRUE(walked[i].x == expected[i].x && walked[i].y == expected[i].y)
                        << width << " x " << height << ", pixel " << i;
                }
            }
        }
    }
}

// A stroke sends each pixel once, inside its clip.
PixelSet Stroke(std::vector<POINT> path, bool closed, int width,
                RECT clip = {-500, -500, 500, 500}) {
    // The default clip is far larger than the paths in these tests, so unless a test passes its
    // own clip nothing is cut off.
    RecordingSink sink;
    gdi::StrokeWidePath(path.data(), static_cast<int>(path.size()), closed, width, clip, sink);
    PixelSet pixels;
    for (const curvetest::Span& span : sink.spans) {
        EXPECT_LT(span.left, span.right);
        EXPECT_TRUE(span.y >= clip.top && span.y < clip.bottom);
        EXPECT_TRUE(span.left >= clip.left && span.right <= clip.right);
        for (int x = span.left; x < span.right; ++x) {
            // insert reports false for a pixel already present. The check has to be made here
            // because callers get a set, in which repeats can no longer be seen.
            EXPECT_TRUE(pixels.insert({x, span.y}).second) << "sent twice: " << x << ", " << span.y;
        }
    }
    return pixels;
}

TEST(StrokeWidePath, APointIsADisc) {
    for (int width : {2, 3, 4, 5, 8, 13}) {
        PixelSet disc = Stroke({{40, 30}}, false, width);
        // The disc is the ellipse in a width x width box starting width / 2 before the point. For
        // width 5 the columns run from 38 to 42, centred on 40; for width 4 they run from 38 to
        // 41, with the extra pixel on the left and top.
        PixelSet expected = AreaOf(gdi::EllipseShape(
            RECT{40 - width / 2, 30 - width / 2, 40 - width / 2 + width, 30 - width / 2 + width}));
        EXPECT_EQ(disc, expected) << width;
    }
}

TEST(StrokeWidePath, StraightSegments) {
    for (int width : {2, 3, 4, 5, 6, 9}) {
        // Along x: the rows y - width / 2 to y - width / 2 + width - 1 between the ends.
        PixelSet across = Stroke({{0, 0}, {30, 0}}, false, width);
        PixelSet down = Stroke({{0, 0}, {0, 30}}, false, width);
        // The division truncates toward zero, so -width / 2 equals -(width / 2). Width 3 gives
        // rows -1 to 1 and width 4 gives -2 to 1. The vertical segment is tested with the same
        // numbers and x and y swapped.
        for (int y = -width / 2; y < -width / 2 + width; ++y) {
            for (int x = 0; x <= 30; ++x) {
                EXPECT_TRUE(across.count({x, y})) << width << ": " << x << ", " << y;
                EXPECT_TRUE(down.count({y, x})) << width;
            }
        }
        // The rows just outside the band, -2 and 2 for width 3, must be free at mid-length, so the
        // stroke is no thicker than asked.
        EXPECT_FALSE(across.count({15, -width / 2 - 1}));
        EXPECT_FALSE(across.count({15, -width / 2 + width}));
    }
}

TEST(StrokeWidePath, DirectionAndPlaceDoNotMatter) {
    // Long segments, and a path of neighbouring pixels in all eight directions as the
    // outline of a curved figure has.
    const std::vector<POINT> paths[] = {
        {{3, 4}, {40, 17}, {22, 51}, {-9, 30}},
        {{0, 0}, {1, 0}, {2, 1}, {2, 2}, {2, 3}, {1, 4}, {0, 4}, {-1, 3}, {-1, 2}, {0, 1}, {0, 2}},
    };
    for (const std::vector<POINT>& path : paths) {
        // Even widths put their extra pixel on a fixed side, so a stroke that took its sides from
        // the direction of travel would differ between the path and its reverse.
        std::vector<POINT> reversed(path.rbegin(), path.rend());
        std::vector<POINT> moved;
        for (POINT point : path) {
            moved.push_back(POINT{point.x + 17, point.y - 23});
        }
        for (int width : {2, 3, 6, 11}) {
            for (bool closed : {false, true}) {
                PixelSet stroke = Stroke(path, closed, width);
                EXPECT_EQ(stroke, Stroke(reversed, closed, width));
                PixelSet shifted;
                for (auto [x, y] : stroke) {
                    shifted.insert({x + 17, y - 23});
                }
                EXPECT_EQ(shifted, Stroke(moved, closed, width));
            }
        }
    }
}

TEST(StrokeWidePath, AStepOfAPixelPathIsItsSegmentAndDiscs) {
    // Each step of a path of neighbouring pixels covers what that segment alone covers,
    // whichever steps came before it.
    const POINT steps[] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int width : {2, 3, 4, 7}) {
        // The eight steps add up to zero, so the path returns to (10, 10) and its later pixels lie
        // close to the earlier ones. Coverage left out because an earlier step was thought to have
        // painted it would show as a difference from the union of segments.
        std::vector<POINT> path{{10, 10}};
        PixelSet segments;
        for (const POINT& step : steps) {
            POINT from = path.back();
            POINT to{from.x + step.x, from.y + step.y};
            path.push_back(to);
            PixelSet one = Stroke({from, to}, false, width);
            segments.insert(one.begin(), one.end());
        }
        EXPECT_EQ(Stroke(path, false, width), segments) << width;
    }
}

TEST(StrokeWidePath, ClipKeepsOnlyItsPixels) {
    std::vector<POINT> path{{0, 0}, {60, 45}, {10, 70}};
    PixelSet all = Stroke(path, true, 7);
    RECT clip{12, 9, 31, 40};
    PixelSet clipped = Stroke(path, true, 7, clip);
    // The expected result is the unclipped stroke cut afterwards, so clipping may leave pixels out
    // but must not shift or reshape the stroke where lines cross the clip's edge.
    PixelSet expected;
    for (auto [x, y] : all) {
        if (x >= clip.left && x < clip.right && y >= clip.top && y < clip.bottom) {
            expected.insert({x, y});
        }
    }
    EXPECT_EQ(clipped, expected);
}

} // namespace
