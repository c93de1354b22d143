#include "platform/gdi/scan_arc.h"

#include <algorithm>

namespace win::gdi {
namespace {

int64_t FloorHalf(int64_t value) {
    return value >= 0 ? value / 2 : -((1 - value) / 2);
}
int64_t CeilHalf(int64_t value) {
    return -FloorHalf(-value);
}

Int128 Cross(CentredVector a, CentredVector b) {
    return Int128{a.x} * b.y - Int128{a.y} * b.x;
}
Int128 Dot(CentredVector a, CentredVector b) {
    return Int128{a.x} * b.x + Int128{a.y} * b.y;
}
bool SameDirection(CentredVector a, CentredVector b) {
    return Cross(a, b) == 0 && Dot(a, b) > 0;
}
bool IsZero(CentredVector v) {
    return v.x == 0 && v.y == 0;
}

// A direction counterclockwise from the positive x axis, as a place on the turn: the
// half turn (0 from the positive x axis up to the negative one, 1 after it), the vector,
// and whether it comes just before its direction. A place just before the positive x
// axis lies at the very end of the turn (half 2).
struct Place {
    int half = 0;
    CentredVector v;
    bool before = false;
};

Place PlaceOf(CentredVector v, bool before) {
    if (IsZero(v)) {
        v = CentredVector{1, 0};
    }
    int half = v.y > 0 || (v.y == 0 && v.x > 0) ? 0 : 1;
    if (before && v.y == 0 && v.x > 0) {
        return Place{2, v, false};
    }
    return Place{half, v, before};
}

// -1, 0 or 1 as a lies before, at or after b on the turn.
int Compare(const Place& a, const Place& b) {
    if (a.half != b.half) {
        return a.half < b.half ? -1 : 1;
    }
    Int128 cross = Cross(a.v, b.v);
    if (cross != 0) {
        return cross > 0 ? -1 : 1;
    }
    if (a.before != b.before) {
        return a.before ? -1 : 1;
    }
    return 0;
}

// The centre of the box and the two ways of measuring from it.
struct ArcGeometry {
    explicit ArcGeometry(const RECT& box)
        : doubledX(int64_t{box.left} + box.right - 1), doubledY(int64_t{box.top} + box.bottom - 1),
          splitX(doubledX % 2 != 0), splitY(doubledY % 2 != 0),
          middleX(FloorHalf(int64_t{box.left} + box.right)),
          middleY(FloorHalf(int64_t{box.top} + box.bottom)) {}

    CentredVector True(int64_t x, int64_t y) const { return {2 * x - doubledX, doubledY - 2 * y}; }

    // A pixel of the outline: its offsets in whole pixels from the nearer of the two middle
    // columns (rows), so that each quadrant is the mirror image of one quadrant of whole
    // offsets. Two kinds of pixel end their quadrant and so come just before their axis: on
    // the positive x axis in the lower half of a box of even height, and on the negative
    // y axis in the left half of a box of even width.
    Place PixelPlace(int64_t x, int64_t y) const {
        int64_t dx = 2 * x >= doubledX ? x - CeilHalf(doubledX) : x - FloorHalf(doubledX);
        int64_t dy = 2 * y >= doubledY ? y - CeilHalf(doubledY) : y - FloorHalf(doubledY);
        CentredVector quadrant{dx, -dy};
        bool lowerOnXAxis = splitY && quadrant.y == 0 && quadrant.x > 0 && 2 * y > doubledY;
        bool leftOnNegativeY = splitX && quadrant.x == 0 && quadrant.y < 0 && 2 * x < doubledX;
        return PlaceOf(quadrant, lowerOnXAxis || leftOnNegativeY);
    }

    // The start or end point: its offset from the middle pixel, the one right of and
    // below the centre when the centre lies between pixels.
    CentredVector PointOffset(int64_t x, int64_t y) const { return {x - middleX, middleY - y}; }

    int64_t doubledX;
    int64_t doubledY;
    bool splitX;
    bool splitY;
    int64_t middleX;
    int64_t middleY;
};

// The outline in its order around the turn from the positive x axis, pixels of one
// place in the order of their true directions.
struct Around {
    std::vector<POINT> pixels;
    std::vector<Place> places;
};

Around SortedAround(const std::vector<POINT>& outline, const ArcGeometry& geometry) {
    struct Keyed {
        Place place;
        CentredVector truth;
        POINT pixel;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(outline.size());
    for (const POINT& pixel : outline) {
        keyed.push_back(
            Keyed{geometry.PixelPlace(pixel.x, pixel.y), geometry.True(pixel.x, pixel.y), pixel});
    }
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        int order = Compare(a.place, b.place);
        if (order != 0) {
            return order < 0;
        }
        return Compare(PlaceOf(a.truth, false), PlaceOf(b.truth, false)) < 0;
    });
    Around around;
    around.pixels.reserve(keyed.size());
    around.places.reserve(keyed.size());
    for (const Keyed& item : keyed) {
        around.pixels.push_back(item.pixel);
        around.places.push_back(item.place);
    }
    return around;
}

// A pixel's place comes before the direction of a start or end point. The point is taken
// as if it lay a hair to the right: a pixel in its very direction comes before it when
// the pixel lies below the x axis, and after it when above. On the x axis the two are at
// one place, which is not before; except that in a box of odd height an end on the
// positive x axis lies at the end of the turn, after the pixel of that axis. (In a box of
// even height the lower pixel of that axis already comes at the end of the turn.)
bool PixelBeforePoint(const Place& pixel, CentredVector offset, bool endAfterAxis) {
    const Place point = PlaceOf(offset, false);
    if (pixel.half != point.half) {
        return pixel.half < point.half;
    }
    Int128 cross = Cross(pixel.v, point.v);
    if (cross != 0) {
        return cross > 0;
    }
    if (pixel.v.y != 0) {
        return pixel.v.y < 0;
    }
    return pixel.before || (endAfterAxis && point.v.x > 0);
}

// The index of the first pixel not before the point's direction, or 0 when every pixel
// is before it.
size_t FirstAtOrAfter(const Around& around, CentredVector point, bool endAfterAxis) {
    auto found =
        std::partition_point(around.places.begin(), around.places.end(), [&](const Place& pixel) {
            return PixelBeforePoint(pixel, point, endAfterAxis);
        });
    return found == around.places.end() ? 0 : static_cast<size_t>(found - around.places.begin());
}

} // namespace

std::vector<POINT> SelectArc(const std::vector<POINT>& outline, const RECT& box, POINT start,
                             POINT end, bool* whole) {
    const ArcGeometry geometry(box);
    CentredVector startTruth = geometry.True(start.x, start.y);
    CentredVector endTruth = geometry.True(end.x, end.y);
    if (IsZero(startTruth)) {
        startTruth = CentredVector{1, 0};
    }
    if (IsZero(endTruth)) {
        endTruth = CentredVector{1, 0};
    }
    *whole = SameDirection(startTruth, endTruth);
    const Around around = SortedAround(outline, geometry);
    const size_t count = around.pixels.size();
    if (count == 0) {
        return {};
    }
    // From the first pixel at or after the start up to the first at or after the end. When
    // both are the same pixel, or the whole outline is selected, the arc goes all the way
    // round from it.
    const size_t first = FirstAtOrAfter(around, geometry.PointOffset(start.x, start.y), false);
    const size_t last =
        *whole ? first
               : FirstAtOrAfter(around, geometry.PointOffset(end.x, end.y), !geometry.splitY);
    const size_t length = last > first ? last - first : last + count - first;
    std::vector<POINT> arc;
    arc.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        arc.push_back(around.pixels[(first + i) % count]);
    }
    return arc;
}

std::vector<POINT> ArcWithoutLastPixel(const std::vector<POINT>& outline, const RECT& box,
                                       POINT start, POINT end) {
    bool whole = false;
    std::vector<POINT> arc = SelectArc(outline, box, start, end, &whole);
    if (!whole && !arc.empty()) {
        arc.pop_back();
    }
    return arc;
}

} // namespace win::gdi
