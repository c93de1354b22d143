/*
 * Checks what a cast object keeps from its record and which GDI pens and brushes come out of it,
 * then the end points of arcs and the point storage of polygons. Fields builds the record, an
 * object is constructed from it, and the tests read its accessors or select its pen or brush into
 * a CastCanvas and ask the DC what is current. Pattern numbers steer the choice: 0 takes the back
 * colour, 12 the fore colour and 255 draws nothing. Where brushes are made, the count of live GDI
 * objects before and after shows whether one was created or left over.
 */
#include "platform/gdi/display.h"
#include "src/cast/arc_cast.h"
#include "src/cast/cast_object.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/rect_cast.h"
#include "src/imaging/colour_table.h"
#include "src/plugin/resources.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"
#include "tests/src/cast/colour_indices.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace colour;

struct InnerBoundsCase {
    win::RECT bounds;
    uint16_t penSize;
    win::RECT expected;
};

class InnerBoundsTest : public testing::TestWithParam<InnerBoundsCase> {};

// Left and top grow by the pen size, right and bottom shrink by it, with no clamping or sorting.
// For (4, 4, 36, 28) and size 2 that gives (6, 6, 34, 26); for a box 6 high and size 3, top and
// bottom meet at 13; bounds given reversed stay reversed.
TEST_P(InnerBoundsTest, ShrinksTheBoundsByThePenSizeOnEverySide) {
    const InnerBoundsCase& c = GetParam();
    RectCast rect(CastKind::Rect, Fields(c.bounds, 12, c.penSize, Red, Red, 255, Red, Red));
    EXPECT_EQ(rect.Bounds(), c.bounds);
    EXPECT_EQ(rect.InnerBounds(), c.expected);
}

// A pen of half the size or more turns the inner bounds inside out; they stay as computed.
INSTANTIATE_TEST_SUITE_P(Sizes, InnerBoundsTest,
                         testing::Values(InnerBoundsCase{{4, 4, 36, 28}, 0, {4, 4, 36, 28}},
                                         InnerBoundsCase{{4, 4, 36, 28}, 2, {6, 6, 34, 26}},
                                         InnerBoundsCase{{0, 0, 255, 255}, 255, {255, 255, 0, 0}},
                                         InnerBoundsCase{{10, 10, 20, 16}, 3, {13, 13, 17, 13}},
                                         InnerBoundsCase{{10, 10, 20, 16}, 4, {14, 14, 16, 12}},
                                         InnerBoundsCase{{30, 20, 10, 5}, 1, {31, 21, 9, 4}}));

TEST(CastObject, KeepsTheFieldsOfItsRecord) {
    // Neighbouring fields get different values, so two that are swapped on the way in would show
    // up.
    CastFields fields = Fields({1, 2, 3, 4}, 22, 7, Blue, Yellow, 13, DarkRed, PaleYellow);
    // The kind is stored as given: a RectCast told that it is Text reports Text.
    RectCast rect(CastKind::Text, fields);
    EXPECT_EQ(rect.Kind(), CastKind::Text);
    EXPECT_EQ(rect.Bounds(), (win::RECT{1, 2, 3, 4}));
    EXPECT_EQ(rect.PenPattern(), 22);
    EXPECT_EQ(rect.PenSize(), 7);
    EXPECT_EQ(rect.PenFore(), Blue);
    EXPECT_EQ(rect.PenBack(), Yellow);
    EXPECT_EQ(rect.FillPattern(), 13);
    EXPECT_EQ(rect.FillFore(), DarkRed);
    EXPECT_EQ(rect.FillBack(), PaleYellow);
}

// A record's fields are bytes, and the object keeps each whole at both ends of its range,
// colour indices 0 and 255 among them (stored as 1 and 0).
TEST(CastObject, KeepsEveryFieldAtTheEndsOfItsByte) {
    for (uint16_t low : {0, 255}) {
        // The opposite end of the byte: 255 in the first pass, 0 in the second. Mixing both ends
        // in one record also shows a field that took its neighbour's value.
        const uint16_t high = 255 - low;
        const CastFields fields = Fields({low, high, low, high}, low, high, low, high, high, low,
                                         static_cast<uint32_t>(high));
        const RectCast rect(CastKind::Rect, fields);
        SCOPED_TRACE(low);
        EXPECT_EQ(rect.Bounds(), (win::RECT{low, high, low, high}));
        EXPECT_EQ(rect.PenPattern(), low);
        EXPECT_EQ(rect.PenSize(), high);
        EXPECT_EQ(rect.PenFore(), low);
        EXPECT_EQ(rect.PenBack(), high);
        EXPECT_EQ(rect.FillPattern(), high);
        EXPECT_EQ(rect.FillFore(), low);
        EXPECT_EQ(rect.FillBack(), high);
    }
}

// Copies the description of whichever pen the DC has selected. The pen stays selected and isn't
// owned by the caller.
win::LOGPEN CurrentPen(win::HDC dc) {
    win::LOGPEN pen;
    win::GetObject(win::GetCurrentObject(dc, win::OBJ_PEN), sizeof pen, &pen);
    return pen;
}

struct PenCase {
    uint16_t penPattern;
    uint16_t penSize;
    // An index into the colour table, not a COLORREF; the test converts it with ColourFromIndex
    // before comparing.
    uint32_t expectedColourIndex;
};

class SelectPenTest : public testing::TestWithParam<PenCase> {};

// Pattern 0 takes the back colour; every other pattern but 255 the fore colour, also the
// true patterns, which thus draw solid.
TEST_P(SelectPenTest, MakesAnInsideFramePenOfThePenSize) {
    const PenCase& c = GetParam();
    CastCanvas canvas(8, 8);
    // Fore and back differ, so a pen that takes the wrong one fails. Pattern 0 must give Yellow,
    // patterns 1, 12, 22 and 254 must give Blue.
    RectCast rect(CastKind::Rect,
                  Fields({0, 0, 8, 8}, c.penPattern, c.penSize, Blue, Yellow, 255, Red, Red));
    rect.SelectPen(canvas.Map());
    win::LOGPEN pen = CurrentPen(canvas.Dc());
    EXPECT_EQ(pen.lopnStyle, static_cast<win::UINT>(win::PS_INSIDEFRAME));
    // A LOGPEN keeps its width as a point of which only x counts. Sizes 0 and 255 are expected
    // back unchanged.
    EXPECT_EQ(pen.lopnWidth.x, c.penSize);
    EXPECT_EQ(pen.lopnColor, ColourFromIndex(static_cast<uint16_t>(c.expectedColourIndex)));
}

INSTANTIATE_TEST_SUITE_P(Patterns, SelectPenTest,
                         testing::Values(PenCase{0, 3, Yellow}, PenCase{12, 1, Blue},
                                         PenCase{22, 2, Blue}, PenCase{1, 0, Blue},
                                         PenCase{254, 255, Blue}));

TEST(CastObject, PenPattern255IsTheNullPenWhateverThePenSize) {
    CastCanvas canvas(8, 8);
    RectCast rect(CastKind::Rect, Fields({0, 0, 8, 8}, 255, 9, Blue, Yellow, 255, Red, Red));
    rect.SelectPen(canvas.Map());
    // Compares handles: it must be the stock pen itself, not a newly made pen that draws nothing.
    // The size 9 in the record has no effect.
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_PEN), win::GetStockObject(win::NULL_PEN));
}

struct StockBrushCase {
    // Says which half of the record the brush is made from: the fill fields or the pen fields.
    // Pattern, fore and back below go into that half.
    CastObject::BrushSource source;
    uint16_t pattern;
    uint32_t fore;
    uint32_t back;
    int stock;
};

class StockBrushTest : public testing::TestWithParam<StockBrushCase> {};

// Solid plain white and plain black need no brush of their own.
TEST_P(StockBrushTest, SelectsTheStockBrush) {
    const StockBrushCase& c = GetParam();
    CastCanvas canvas(8, 8);
    bool fill = c.source == CastObject::BrushSource::Fill;
    // The half that isn't tested gets a value which gives the wrong brush if it is read by
    // mistake: solid red in the pen fields when the fill is tested, no brush in the fill fields
    // when the pen is.
    uint16_t other = fill ? 12 : 255;
    RectCast rect(CastKind::Rect,
                  fill ? Fields({0, 0, 8, 8}, other, 1, Red, Red, c.pattern, c.fore, c.back)
                       : Fields({0, 0, 8, 8}, c.pattern, 1, c.fore, c.back, other, Red, Red));
    // Stock objects exist already, so selecting one must leave the number of live objects as it
    // was.
    size_t before = win::gdi::LiveGdiObjectCount();
    rect.SelectBrush(canvas.Map(), c.source);
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_BRUSH), win::GetStockObject(c.stock));
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

using Source = CastObject::BrushSource;
// Red or Blue fills the colour that must be ignored. Fill pattern 0 with Red and White has to take
// the back colour and end at the white brush; pattern 12 with White and Red reaches the same brush
// through the fore colour.
INSTANTIATE_TEST_SUITE_P(
    Solid, StockBrushTest,
    testing::Values(StockBrushCase{Source::Fill, 0, Red, White, win::WHITE_BRUSH},
                    StockBrushCase{Source::Fill, 0, Red, Black, win::BLACK_BRUSH},
                    StockBrushCase{Source::Fill, 12, White, Red, win::WHITE_BRUSH},
                    StockBrushCase{Source::Fill, 12, Black, Red, win::BLACK_BRUSH},
                    StockBrushCase{Source::Fill, 255, Red, Blue, win::NULL_BRUSH},
                    StockBrushCase{Source::PenPattern, 0, Red, White, win::WHITE_BRUSH},
                    StockBrushCase{Source::PenPattern, 12, Black, Red, win::BLACK_BRUSH},
                    StockBrushCase{Source::PenPattern, 255, Red, Blue, win::NULL_BRUSH}));

// Paints an 8 x 8 square at (x, y) with the brush and reads it back.
Image PaintWith(CastCanvas& canvas, win::HBRUSH brush, int x, int y) {
    // FillRect leaves out the right and bottom edges, so x + 8 and y + 8 give exactly 8 x 8
    // pixels. Callers pass multiples of 8: patterns repeat from the device origin, and at another
    // position the cell would be read back rotated. The brush stays the caller's to delete.
    win::RECT square{x, y, x + 8, y + 8};
    win::FillRect(canvas.Dc(), &square, brush);
    Image all = canvas.Pixels();
    Image cell;
    cell.width = cell.height = 8;
    for (int row = 0; row < 8; ++row) {
        for (int column = 0; column < 8; ++column) {
            cell.pixels.push_back(all.At(x + column, y + row));
        }
    }
    return cell;
}

// A COLORREF has red in its low byte, image pixels have it in the high one. Pure red is 0x0000FF
// as a COLORREF and becomes 0xFF0000 here.
uint32_t PixelOf(uint32_t colourIndex) {
    win::COLORREF colour = ColourFromIndex(static_cast<uint16_t>(colourIndex));
    return (win::GetRValue(colour) << 16) | (win::GetGValue(colour) << 8) | win::GetBValue(colour);
}

class PatternBrushTest : public testing::TestWithParam<int> {};

// Every pattern number from 1 to 254 but 12 cuts its cell of the pattern sheet: set bits in
// the fore colour, clear bits in the back colour, numbers from 65 on wrapping to the cells.
TEST_P(PatternBrushTest, CutsTheCellOfThePatternSheet) {
    int pattern = GetParam();
    CastCanvas canvas(16, 16);
    win::HBRUSH brush;
    size_t before = win::gdi::LiveGdiObjectCount();
    ASSERT_TRUE(CastObject::MakePatternBrush(canvas.Map(), static_cast<uint16_t>(pattern), Crimson,
                                             Cream, brush));
    // One more object than before means that whatever bitmap or similar helper was used to build
    // the brush is gone again.
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before + 1) << "only the brush is left";
    Image cell = PaintWith(canvas, brush, 8, 8);
    win::DeleteObject(brush);

    // Cells count from 0, patterns from 1: pattern 64 is cell 63, 65 is cell 0 again and 254 is
    // cell 61.
    const auto& rows = PatternRows[(pattern - 1) % 64];
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 8; ++x) {
            // The highest bit of a row is its leftmost pixel, so x = 0 reads bit 7.
            bool set = (rows[y] >> (7 - x)) & 1;
            EXPECT_EQ(cell.At(x, y), PixelOf(set ? Crimson : Cream))
                << "pattern " << pattern << " (" << x << ", " << y << ")";
        }
    }
}

// Contains both ends of the sheet, 1 and 64, and the numbers just after a wrap, 65 and 129. Number
// 76 reaches cell 11, which pattern 12 would have if it weren't solid.
INSTANTIATE_TEST_SUITE_P(Cells, PatternBrushTest,
                         testing::Values(1, 2, 11, 22, 36, 63, 64, 65, 76, 86, 128, 129, 200, 254));

TEST(CastObject, PatternBrushOfEqualColoursIsSolid) {
    CastCanvas canvas(16, 16);
    win::HBRUSH brush;
    // Pattern 22 has both set and clear bits, but with the same colour for both the cell must come
    // out uniform.
    ASSERT_TRUE(CastObject::MakePatternBrush(canvas.Map(), 22, Green, Green, brush));
    Image cell = PaintWith(canvas, brush, 0, 0);
    win::DeleteObject(brush);
    for (uint32_t pixel : cell.pixels) {
        EXPECT_EQ(pixel, PixelOf(Green));
    }
}

TEST(CastObject, Pattern255MakesNoBrush) {
    CastCanvas canvas(8, 8);
    win::HBRUSH brush;
    size_t before = win::gdi::LiveGdiObjectCount();
    EXPECT_FALSE(CastObject::MakePatternBrush(canvas.Map(), 255, Red, Blue, brush));
    EXPECT_FALSE(brush);
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

// Angles are in degrees, with 0 at the top and 90 at the right, so they grow clockwise.
struct ArcEndsCase {
    int16_t startAngle;
    int16_t arcAngle;
    win::POINT start;
    win::POINT end;
};

// Found by GoogleTest through the argument type, so a failing case is named by its angles and not
// by its raw bytes.
void PrintTo(const ArcEndsCase& c, std::ostream* out) {
    *out << "start " << c.startAngle << " extent " << c.arcAngle;
}

class ArcEndsTest : public testing::TestWithParam<ArcEndsCase> {};

// On bounds (2, 2, 30, 30): centre (16, 16), half width 14. The end angle is the sum of
// the two taken as a signed 16-bit value, then reduced modulo 360.
TEST_P(ArcEndsTest, FixesItsEndPointsAtConstruction) {
    const ArcEndsCase& c = GetParam();
    // The end points need not lie on the ellipse: they mark the direction of a ray from the
    // centre. At 300 degrees the ray meets the left side x = 2 at 7.92, stored as 7. Fractions are
    // cut towards zero, so -98.02 becomes -98, far above the bounds.
    ArcCast arc(CastKind::Arc, Fields({2, 2, 30, 30}, 12, 1, Black, Red, 255, Red, Red),
                c.startAngle, c.arcAngle);
    EXPECT_EQ(arc.StartPoint(), c.start);
    EXPECT_EQ(arc.EndPoint(), c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Angles, ArcEndsTest,
    testing::Values(ArcEndsCase{0, 90, {16, 2}, {30, 16}}, ArcEndsCase{90, 180, {30, 16}, {2, 16}},
                    ArcEndsCase{0, 0, {16, 2}, {16, 2}}, ArcEndsCase{180, -90, {16, 30}, {30, 16}},
                    ArcEndsCase{300, 150, {2, 7}, {30, 16}}, // 16 - 14 tan 30 = 7.92; 450 is 90
                    ArcEndsCase{-90, 90, {2, 16}, {16, 2}},  // -90 is 270, 0
                    // 32767 is 7: 16 - 14 tan 83 = -98.02; -32768 is 352: 16 - 14 tan 82 = -83.61.
                    ArcEndsCase{32767, 1, {30, -98}, {2, -83}}));

TEST(CastObject, PolygonWithoutPointsKeepsNoneAndDrawsNothing) {
    win::POINT points[] = {{1, 1}, {20, 3}, {10, 20}};
    CastFields fields = Fields({}, 12, 1, Black, Red, 12, Red, Red);
    // Three ways of having no points: a count of 0, a negative count, and a null pointer whose
    // count claims 3. Pen and fill are both solid, so anything drawn would be visible.
    PolygonCast none(CastKind::Polygon, fields, 0, points);
    PolygonCast negative(CastKind::Polygon, fields, -3, points);
    PolygonCast missing(CastKind::Polygon, fields, 3, nullptr);
    CastCanvas canvas(24, 24);
    for (const PolygonCast* polygon : {&none, &negative, &missing}) {
        EXPECT_EQ(polygon->PointCount(), 0);
        EXPECT_EQ(polygon->Points(), nullptr);
        polygon->Draw(canvas.Map());
    }
    for (uint32_t pixel : canvas.Pixels().pixels) {
        ASSERT_EQ(pixel, 0xFFFFFFu);
    }
}

TEST(CastObject, PolygonCopiesThePointsItIsGiven) {
    win::POINT points[] = {{1, 1}, {20, 3}, {10, 20}};
    PolygonCast polygon(CastKind::Polygon, Fields({}, 12, 1, Black, Red, 12, Red, Red), 3, points);
    // Changed after construction: had the polygon kept the caller's pointer, its first point would
    // now be (100, 100).
    points[0] = {100, 100};
    ASSERT_EQ(polygon.PointCount(), 3);
    EXPECT_NE(polygon.Points(), points);
    EXPECT_EQ(polygon.Points()[0], (win::POINT{1, 1}));
    EXPECT_EQ(polygon.Points()[2], (win::POINT{10, 20}));
}

TEST(CastObject, PolygonsOfFewAndOfManyPointsKeepEveryPoint) {
    std::vector<win::POINT> source;
    for (int i = 0; i < 40; ++i) {
        // Each point differs from the others, point 2 being (2, 7), so a lost or shifted one is
        // noticed.
        source.push_back(win::POINT{i, 3 * i + 1});
    }
    for (int16_t count : {1, 3, 4, 5, 8, 9, 40}) {
        std::vector<win::POINT> points(source.begin(), source.begin() + count);
        PolygonCast polygon(CastKind::Polygon, Fields({}, 12, 1, Black, Red, 12, Red, Red), count,
                            points.data());
        // Overwrites the caller's points with a value that source doesn't contain before the
        // comparison, so the check below can succeed only with the polygon's own copies.
        points.assign(points.size(), win::POINT{-7, -7});
        ASSERT_EQ(polygon.PointCount(), count);
        for (int i = 0; i < count; ++i) {
            EXPECT_EQ(polygon.Points()[i], source[static_cast<size_t>(i)]) << count << ": " << i;
        }
    }
}

} // namespace
