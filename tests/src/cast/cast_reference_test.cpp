// Each case draws cast objects into a white map and compares the pixels with what the
// real platform draws for the same calls (the GDI reference cases).
#include "src/cast/arc_cast.h"
#include "src/cast/line_cast.h"
#include "src/cast/oval_cast.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/rect_cast.h"
#include "src/cast/round_rect_cast.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"
#include "tests/src/cast/colour_indices.h"

#include <functional>
#include <gtest/gtest.h>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Objects = std::vector<std::unique_ptr<CastObject>>;

// The vector ends with this function; the object remains valid because PolygonCast copies the
// points.
std::unique_ptr<CastObject> Polygon(const CastFields& fields, std::vector<win::POINT> points) {
    return std::make_unique<PolygonCast>(CastKind::Polygon, fields,
                                         static_cast<int16_t>(points.size()), points.data());
}

struct ReferenceCase {
    const char* reference;
    int width;
    int height;
    // A function and not a finished list: GoogleTest copies its parameters, while a vector of
    // unique_ptr can't be copied. Each call builds new objects.
    std::function<Objects()> objects;
};

// Lets GoogleTest name a failing case by its reference image instead of printing its raw bytes.
void PrintTo(const ReferenceCase& c, std::ostream* out) {
    *out << c.reference;
}

// Objects are drawn in list order, so where two overlap the later one wins.
Image Draw(const ReferenceCase& c) {
    CastCanvas canvas(c.width, c.height);
    for (const auto& object : c.objects()) {
        object->Draw(canvas.Map());
    }
    return canvas.Pixels();
}

// Cases in which the platform is known to differ from the reference in a few pixels, with
// the difference. Each must still differ; one that matches is taken off the list.
const std::map<std::string, const char*> KnownPlatformDifferences = {};

// An empty mismatch means that the images agree. A name on the list turns the test round: it fails
// when the image matches and merely prints the difference otherwise. A name that isn't listed must
// match, which goes for all of them while the list is empty.
void CheckAgainstReference(const std::string& name, const std::string& mismatch) {
    auto known = KnownPlatformDifferences.find(name);
    if (known != KnownPlatformDifferences.end()) {
        EXPECT_FALSE(mismatch.empty())
            << name << " matches its reference now: take it off KnownPlatformDifferences";
        if (!mismatch.empty()) {
            std::cout << name << " differs as known: " << known->second << "\n  " << mismatch
                      << "\n";
        }
        // Leaves before the strict check, which would fail for the very difference that is listed.
        return;
    }
    EXPECT_TRUE(mismatch.empty()) << name << ": " << mismatch;
}

class CastReferenceTest : public testing::TestWithParam<ReferenceCase> {};

TEST_P(CastReferenceTest, DrawsThePixelsOfTheReference) {
    const ReferenceCase& c = GetParam();
    CheckAgainstReference(c.reference, ReferenceMismatch(Draw(c), c.reference));
}

using namespace colour;

// Called with 0 and with 255 and compared with the same image both times, so the two ways of
// painting the interior must agree pixel for pixel. The pen size 2 leaves (6, 6, 34, 26) as the
// inner bounds.
Objects RectPatternRing(uint16_t fillPattern) {
    Objects objects;
    // Fill 0 paints the interior in fillBack through the fill brush; without a fill the
    // interior is a solid fillBack brush; fillFore is not used either way.
    objects.push_back(std::make_unique<RectCast>(
        CastKind::Rect, Fields({4, 4, 36, 28}, 22, 2, Blue, Yellow, fillPattern, Red, Green)));
    return objects;
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, CastReferenceTest,
    testing::Values(
        ReferenceCase{"reference/cast-rect-pattern-ring", 40, 32,
                      [] { return RectPatternRing(0); }},
        ReferenceCase{"reference/cast-rect-pattern-ring", 40, 32,
                      [] { return RectPatternRing(255); }},
        ReferenceCase{"reference/cast-rect-inset-fill", 40, 32,
                      [] {
                          Objects o;
                          // Pattern 255 draws no outline, although the record gives a size of 4
                          // and two pen colours. Fill pattern 12 takes the fore colour, so Purple
                          // is the colour to expect and Green must not appear.
                          o.push_back(std::make_unique<RectCast>(
                              CastKind::Rect,
                              Fields({4, 4, 36, 28}, 255, 4, Blue, Red, 12, Purple, Green)));
                          return o;
                      }},
        ReferenceCase{"reference/cast-roundrect-pattern-ring", 48, 40,
                      [] {
                          Objects o;
                          // Both the pen and the fill have true patterns here, in different colour
                          // pairs, so a mix-up of the two halves of the record would be visible.
                          o.push_back(std::make_unique<RoundRectCast>(
                              CastKind::RoundRect,
                              Fields({2, 2, 46, 38}, 19, 3, Black, White, 14, DarkRed, PaleYellow),
                              12, 12));
                          return o;
                      }},
        ReferenceCase{"cast-oval-checker-ring", 48, 40,
                      [] {
                          Objects o;
                          // A patterned pen around a solid fill: pattern 12 takes Purple from the
                          // fore colour and leaves Red unused.
                          o.push_back(std::make_unique<OvalCast>(
                              CastKind::Oval,
                              Fields({2, 2, 46, 38}, 22, 3, Blue, Yellow, 12, Purple, Red)));
                          return o;
                      }},
        ReferenceCase{"cast-rect-solid-pen", 64, 32,
                      [] {
                          Objects o;
                          o.push_back(std::make_unique<RectCast>(
                              CastKind::Rect,
                              Fields({4, 4, 36, 28}, 12, 2, Grey, Red, 13, DarkRed, PaleYellow)));
                          // Pen pattern 0 takes the back colour, so the outline is Red and not
                          // Blue. Size 0 still draws, as GDI makes a pen of width 0 one pixel
                          // wide, and fill 255 leaves the interior white.
                          o.push_back(std::make_unique<RectCast>(
                              CastKind::Rect,
                              Fields({40, 4, 60, 28}, 0, 0, Blue, Red, 255, Green, Green)));
                          return o;
                      }},
        ReferenceCase{"cast-roundrect-solid-pen", 48, 40, [] {
                          Objects o;
                          // Solid in both halves but from opposite sides: pen pattern 0 uses its
                          // back colour Blue, fill pattern 12 its fore colour Lime. The corners
                          // are 10 wide and 8 high, so swapping the two would show.
                          o.push_back(std::make_unique<RoundRectCast>(
                              CastKind::RoundRect,
                              Fields({2, 2, 46, 38}, 0, 1, Red, Blue, 12, Lime, Red), 10, 8));
                          return o;
                      }}));

INSTANTIATE_TEST_SUITE_P(
    LinesAndPolygons, CastReferenceTest,
    testing::Values(
        ReferenceCase{
            "cast-line-pens", 48, 40,
            [] {
                Objects o;
                // A true pattern draws a solid line in the fore colour, because SelectPen makes no
                // patterned pens: this one is Blue.
                o.push_back(std::make_unique<LineCast>(
                    CastKind::Line, Fields({4, 4, 44, 12}, 22, 0, Blue, Yellow, 255, Red, Red)));
                // Left is greater than right here, and in the next line top is greater than
                // bottom: the bounds are two end points and must not be sorted into a box. The pen
                // is Red, the back colour, and the fill plays no part in a line.
                o.push_back(std::make_unique<LineCast>(
                    CastKind::Line, Fields({44, 16, 4, 20}, 0, 1, Blue, Red, 12, Green, Green)));
                o.push_back(std::make_unique<LineCast>(
                    CastKind::Line, Fields({6, 34, 40, 26}, 12, 3, Green, Red, 0, Red, Red)));
                // No pen: nothing at all, whatever the pen size and fill.
                o.push_back(
                    std::make_unique<LineCast>(CastKind::Line, Fields({0, 0, 47, 39}, 255, 5, Black,
                                                                      Black, 12, Black, Black)));
                return o;
            }},
        ReferenceCase{"reference/cast-polygon-region", 48, 48,
                      [] {
                          Objects o;
                          // The one polygon here with a true pen pattern, 22 at size 3. The other
                          // polygons compared with a reference have solid pens.
                          o.push_back(
                              Polygon(Fields({4, 4, 44, 44}, 22, 3, Red, Black, 11, Blue, White),
                                      {{4, 4}, {44, 10}, {36, 44}, {8, 30}}));
                          return o;
                      }},
        ReferenceCase{
            "cast-polygon-solid", 64, 48, [] {
                Objects o;
                // Fill 255 leaves this an outline. The last point (2, 6) lies on the left side
                // between its corners, so the closing edge continues a straight line.
                o.push_back(Polygon(Fields({2, 2, 28, 20}, 12, 1, Black, Red, 255, Red, Red),
                                    {{2, 2}, {28, 2}, {28, 20}, {2, 20}, {2, 6}}));
                // Pen pattern 0 takes Red from the back colour, while the fill is a true pattern
                // and uses both Blue and Yellow.
                o.push_back(Polygon(Fields({34, 4, 60, 26}, 0, 2, Blue, Red, 22, Blue, Yellow),
                                    {{34, 4}, {60, 8}, {54, 26}, {36, 24}}));
                // The star crosses itself, so its middle depends on the polygon fill mode:
                // alternate leaves the inner pentagon open, winding fills it. A change of mode
                // would therefore show up in this case.
                o.push_back(Polygon(Fields({2, 24, 30, 46}, 12, 1, Black, Red, 12, Green, Red),
                                    {{16, 24}, {20, 46}, {2, 30}, {30, 30}, {8, 46}}));
                o.push_back(Polygon(Fields({40, 30, 62, 46}, 12, 3, DarkRed, Red, 255, Red, Red),
                                    {{40, 46}, {62, 46}, {62, 30}}));
                return o;
            }}));

// The 64 cells of the pattern sheet as fills of pen-less rectangles, 12 x 12 apart.
Objects PatternGrid(uint32_t fore, uint32_t back) {
    Objects objects;
    for (int pattern = 1; pattern <= 64; ++pattern) {
        // Eight cells to a row: pattern 10 is column 1 of row 1 and starts at (14, 14), pattern 64
        // starts at (86, 86). Without a pen a 12 x 12 rectangle paints 11 x 11 pixels, which
        // leaves a white line between neighbours.
        int left = 2 + 12 * ((pattern - 1) % 8);
        int top = 2 + 12 * ((pattern - 1) / 8);
        objects.push_back(std::make_unique<RectCast>(
            CastKind::Rect, Fields({left, top, left + 12, top + 12}, 255, 0, Red, Red,
                                   static_cast<uint16_t>(pattern), fore, back)));
    }
    return objects;
}

// The same grid in two colour pairs. In both, pattern 12 comes out solid in the fore colour; with
// Black that is the stock brush.
INSTANTIATE_TEST_SUITE_P(PatternSheet, CastReferenceTest,
                         testing::Values(ReferenceCase{"reference/patterns-colour", 100, 100,
                                                       [] { return PatternGrid(Crimson, Cream); }},
                                         ReferenceCase{"reference/patterns-mono", 100, 100,
                                                       [] { return PatternGrid(Black, White); }}));

Objects Arcs() {
    Objects o;
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({2, 2, 30, 30}, 12, 1, Black, Red, 255, Red, Red), 0, 90));
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({34, 2, 62, 30}, 12, 1, Black, Red, 12, Red, Red), 90, 180));
    // Start and extent are both 0, so the two end points coincide and GDI draws the whole ellipse.
    // Its start point is (80, 2), the position that ArcsMismatch makes its exception for.
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({66, 2, 94, 30}, 0, 0, Red, Blue, 255, Red, Red), 0, 0));
    // The sum of 420 wraps round to 60 degrees, so this arc passes over the top. Its box is 44 x
    // 28, which tests an ellipse and not just a circle.
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({2, 34, 46, 62}, 22, 1, DarkRed, Blue, 255, Red, Red), 300, 120));
    // A negative extent: from 180 back to 90 degrees.
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({50, 34, 94, 62}, 22, 1, DarkRed, Blue, 255, Red, Red), 180, -90));
    // No pen: nothing.
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({0, 0, 96, 64}, 255, 3, Black, Black, 12, Black, Black), 0, 180));
    return o;
}

// The reference platform leaves out one pixel of a whole-ellipse arc next to its start
// point; apart from that one pixel the arcs must match exactly.
std::string ArcsMismatch(const Image& actual, const Image& expected) {
    // Returns an empty text on a match. A differing pixel away from the whole ellipse's start is
    // named at once; one close to it is merely counted. Both images must have the same size,
    // because expected is read at the coordinates of actual.
    std::ostringstream why;
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            if (actual.At(x, y) == expected.At(x, y)) {
                continue;
            }
            ++differing;
            // The 3 x 3 pixels around (80, 2), top centre of the box (66, 2, 94, 30) in Arcs. If
            // that box moves, these numbers have to move with it.
            bool nextToWholeEllipseStart = std::abs(x - 80) <= 1 && std::abs(y - 2) <= 1;
            if (!nextToWholeEllipseStart) {
                why << "(" << x << ", " << y << ") ";
            }
        }
    }
    // A single pixel near the start is let through with an empty text; a second one makes the
    // count 2 and the arcs fail, even if both are near.
    if (differing > 1) {
        why << differing << " pixels differ";
    }
    return why.str();
}

TEST(CastReference, ArcsDrawThePixelsOfTheReference) {
    std::optional<Image> expected = LoadPng(ReferencePath("cast-arcs"));
    ASSERT_TRUE(expected);
    CastCanvas canvas(96, 64);
    for (const auto& arc : Arcs()) {
        arc->Draw(canvas.Map());
    }
    Image actual = canvas.Pixels();
    // Has to stop the test before the comparison, which would otherwise read outside the smaller
    // image.
    ASSERT_EQ(actual.width, expected->width);
    ASSERT_EQ(actual.height, expected->height);
    std::string mismatch = ArcsMismatch(actual, *expected);
    // The image is kept only after a mismatch: text added to an empty result would turn a match
    // into a failure.
    if (!mismatch.empty()) {
        mismatch += KeepMismatchedImage(actual, "cast-arcs");
    }
    CheckAgainstReference("cast-arcs", mismatch);
}

// Wide inside-frame pens on curves differ between platforms in single pixels: the outline
// is in the pen colour and inside the bounds, the middle row and column cross a ring 3
// pixels wide with nothing painted inside, and at most 4% of the pixels the reference
// paints differ.
std::string OvalOutlineMismatch(const Image& actual, const Image& expected) {
    constexpr uint32_t RedPixel = 0xFF0000;
    constexpr uint32_t WhitePixel = 0xFFFFFF;
    std::ostringstream why;
    int referencePainted = 0;
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
        for (int x = 0; x < actual.width; ++x) {
            uint32_t pixel = actual.At(x, y);
            // The bounds (4, 4, 36, 28) of the oval in the test below, right and bottom excluded.
            // The row and column checks further down use the same box and its centre (20, 16), so
            // a change to the oval has to be made here as well.
            bool inside = x >= 4 && x < 36 && y >= 4 && y < 28;
            // Stray is a third colour anywhere, or red outside the bounds. Blue or green would
            // mean that the pen's back colour or the fill had been used.
            if ((pixel != RedPixel && pixel != WhitePixel) || (pixel != WhitePixel && !inside)) {
                why << "stray pixel (" << x << ", " << y << ") ";
            }
            referencePainted += expected.At(x, y) != WhitePixel;
            differing += pixel != expected.At(x, y);
        }
    }
    // Multiplied out to stay in whole numbers: with 400 painted pixels 16 may differ and 17 fail.
    // It also avoids a division by zero if the reference were blank.
    if (differing * 100 > referencePainted * 4) {
        why << differing << " of the " << referencePainted << " pixels differ ";
    }
    // Three red pixels at each end, x 4 to 6 and 33 to 35, and white in between. The column check
    // does the same with y 4 to 6 and 25 to 27.
    for (int x = 4; x < 36; ++x) {
        if (actual.At(x, 16) != ((x < 7 || x >= 33) ? RedPixel : WhitePixel)) {
            why << "middle row at x " << x << " ";
        }
    }
    for (int y = 4; y < 28; ++y) {
        if (actual.At(20, y) != ((y < 7 || y >= 25) ? RedPixel : WhitePixel)) {
            why << "middle column at y " << y << " ";
        }
    }
    return why.str();
}

TEST(CastReference, OvalOutlineIsAThreePixelRingWithNothingInside) {
    std::optional<Image> expected = LoadPng(ReferencePath("reference/cast-oval-outline"));
    ASSERT_TRUE(expected);
    CastCanvas canvas(40, 32);
    // Fill pattern 255 must leave the inside white. Blue and Green are there to be noticed if the
    // wrong field is used.
    OvalCast oval(CastKind::Oval, Fields({4, 4, 36, 28}, 12, 3, Red, Blue, 255, Green, Green));
    oval.Draw(canvas.Map());
    Image actual = canvas.Pixels();
    ASSERT_EQ(actual.width, expected->width);
    ASSERT_EQ(actual.height, expected->height);
    std::string mismatch = OvalOutlineMismatch(actual, *expected);
    if (!mismatch.empty()) {
        mismatch += KeepMismatchedImage(actual, "cast-oval-outline");
    }
    CheckAgainstReference("reference/cast-oval-outline", mismatch);
}

} // namespace
