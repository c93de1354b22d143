// The pens and brushes that cast objects make are handed to the map, which keeps only the
// last of each: whatever is drawn, a map holds at most one handed pen and one handed brush,
// and destroying the map leaves nothing behind.
#include "platform/gdi/display.h"
#include "src/cast/arc_cast.h"
#include "src/cast/line_cast.h"
#include "src/cast/oval_cast.h"
#include "src/cast/polygon_cast.h"
#include "src/cast/rect_cast.h"
#include "src/cast/round_rect_cast.h"
#include "tests/src/cast/cast_canvas.h"
#include "tests/src/cast/cast_fields_builder.h"
#include "tests/src/cast/colour_indices.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace colour;

std::vector<std::unique_ptr<CastObject>> Mixture() {
    std::vector<win::POINT> points{{2, 2}, {30, 4}, {20, 30}};
    std::vector<std::unique_ptr<CastObject>> o;
    // Pens: created solid, stock null; brushes: sheet cells, solid, stock white and black,
    // stock null, and the polygon's region brushes, which are never selected.
    o.push_back(std::make_unique<RectCast>(
        CastKind::Rect, Fields({0, 0, 32, 32}, 22, 2, Blue, Yellow, 13, DarkRed, PaleYellow)));
    o.push_back(std::make_unique<OvalCast>(
        CastKind::Oval, Fields({0, 0, 32, 32}, 12, 3, Black, Red, 0, Red, White)));
    o.push_back(std::make_unique<RoundRectCast>(
        CastKind::RoundRect, Fields({0, 0, 32, 32}, 19, 2, Black, White, 255, Red, Green), 6, 6));
    o.push_back(std::make_unique<PolygonCast>(
        CastKind::Polygon, Fields({}, 22, 2, Red, Black, 11, Blue, White), 3, points.data()));
    o.push_back(std::make_unique<PolygonCast>(
        CastKind::Polygon, Fields({}, 0, 1, Red, Black, 12, Black, White), 3, points.data()));
    o.push_back(std::make_unique<LineCast>(
        CastKind::Line, Fields({0, 0, 31, 31}, 22, 4, Green, Red, 255, Red, Red)));
    o.push_back(std::make_unique<ArcCast>(
        CastKind::Arc, Fields({0, 0, 32, 32}, 0, 1, Red, Blue, 255, Red, Red), 45, 200));
    o.push_back(std::make_unique<RectCast>(
        CastKind::Rect, Fields({0, 0, 32, 32}, 255, 4, Red, Red, 255, Red, Red)));
    o.push_back(std::make_unique<RectCast>(
        CastKind::Rect, Fields({0, 0, 32, 32}, 255, 0, Red, Red, 12, Black, Red)));
    return o;
}

TEST(HandedObjects, AMapHoldsAtMostOneHandedPenAndOneHandedBrush) {
    size_t start = win::gdi::LiveGdiObjectCount();
    {
        CastCanvas canvas(32, 32);
        size_t withMap = win::gdi::LiveGdiObjectCount();
        auto objects = Mixture();
        for (int round = 0; round < 3; ++round) {
            for (size_t i = 0; i < objects.size(); ++i) {
                objects[(i * 5 + round) % objects.size()]->Draw(canvas.Map());
                EXPECT_LE(win::gdi::LiveGdiObjectCount(), withMap + 2)
                    << "round " << round << " object " << i;
            }
        }
        // A created pen and a created sheet-cell brush are the last ones handed over.
        objects[0]->Draw(canvas.Map());
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), withMap + 1);
        objects[1]->Draw(canvas.Map());
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), withMap + 1);
        std::vector<win::POINT> points{{2, 2}, {30, 4}, {20, 30}};
        PolygonCast patterned(CastKind::Polygon, Fields({}, 0, 1, Red, Black, 22, Blue, White), 3,
                              points.data());
        patterned.Draw(canvas.Map());
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), withMap + 2);
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), start);
}

TEST(HandedObjects, EachMapKeepsItsOwn) {
    size_t start = win::gdi::LiveGdiObjectCount();
    {
        CastCanvas first(32, 32);
        CastCanvas second(32, 32);
        size_t withMaps = win::gdi::LiveGdiObjectCount();
        auto objects = Mixture();
        for (const auto& object : objects) {
            object->Draw(first.Map());
            object->Draw(second.Map());
            EXPECT_LE(win::gdi::LiveGdiObjectCount(), withMaps + 4);
        }
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), start);
}

TEST(HandedObjects, SelectingTheSameStockObjectAgainKeepsTheFirstSaved) {
    size_t start = win::gdi::LiveGdiObjectCount();
    {
        CastCanvas canvas(8, 8);
        win::HGDIOBJ firstPen = win::GetCurrentObject(canvas.Dc(), win::OBJ_PEN);
        win::HPEN nullPen(win::GetStockObject(win::NULL_PEN));
        CastObject::SelectOwnedPen(canvas.Map(), nullPen);
        CastObject::SelectOwnedPen(canvas.Map(), nullPen);
        CastObject::SelectOwnedPen(canvas.Map(), win::CreatePen(win::PS_SOLID, 1, 0));
        CastObject::SelectOwnedPen(canvas.Map(), nullPen);
        EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_PEN), win::HGDIOBJ(nullPen));
        // The map puts the pen it first held back when it is destroyed; that pen is still
        // alive, so selecting it works.
        EXPECT_TRUE(win::SelectObject(canvas.Dc(), firstPen));
        EXPECT_TRUE(win::SelectObject(canvas.Dc(), nullPen));
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), start);
}

TEST(HandedObjects, NullHandlesLeaveTheMapAsItWas) {
    CastCanvas canvas(8, 8);
    win::HGDIOBJ pen = win::GetCurrentObject(canvas.Dc(), win::OBJ_PEN);
    win::HGDIOBJ brush = win::GetCurrentObject(canvas.Dc(), win::OBJ_BRUSH);
    size_t before = win::gdi::LiveGdiObjectCount();
    CastObject::SelectOwnedPen(canvas.Map(), win::HPEN());
    CastObject::SelectOwnedBrush(canvas.Map(), win::HBRUSH());
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_PEN), pen);
    EXPECT_EQ(win::GetCurrentObject(canvas.Dc(), win::OBJ_BRUSH), brush);
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), before);
}

// A map whose memory device context could not be made: every kind draws nothing, and the
// pens and brushes handed to it are deleted at once instead of piling up.
TEST(HandedObjects, AMapWithoutADeviceContextGetsNothing) {
    win::HDC stale = win::CreateCompatibleDC(nullptr);
    win::DeleteDC(stale);
    size_t start = win::gdi::LiveGdiObjectCount();
    {
        OffscreenMap map(stale, win::RECT{0, 0, 32, 32}, 0);
        ASSERT_FALSE(map.GetSafeHdc());
        for (const auto& object : Mixture()) {
            object->Draw(map);
        }
        CastObject::SelectOwnedPen(map, win::CreatePen(win::PS_SOLID, 1, 0));
        CastObject::SelectOwnedBrush(map, win::CreateSolidBrush(0));
        EXPECT_EQ(win::gdi::LiveGdiObjectCount(), start);
    }
    EXPECT_EQ(win::gdi::LiveGdiObjectCount(), start);
}

} // namespace
