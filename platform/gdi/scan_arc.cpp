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

// The centre of the box and the two ways of measuring from it.
struct ArcGeometry {
    explicit ArcGeometry(const RECT& box)
        : doubledX(int64_t{box.left} + box.right - 1), doubledY(int64_t{box.top} + box.bottom - 1),
          splitX(doubledX % 2 != 0), splitY(doubledY % 2 != 0) {}

    CentredVector True(int64_t x, int64_t y) const { return {2 * x - doubledX, doubledY - 2 * y}; }
    // Offsets in whole pixels from the nearer of the two middle columns (rows).
    CentredVector Quadrant(int64_t x, int64_t y) const {
        int64_t dx = 2 * x >= doubledX ? x - CeilHalf(doubledX) : x - FloorHalf(doubledX);
        int64_t dy = 2 * y >= doubledY ? y - CeilHalf(doubledY) : y - FloorHalf(doubledY);
        return {dx, -dy};
    }
    // The pixel ends its quadrant and so comes just before its axis.
    bool EndsQuadrant(int64_t x, int64_t y, CentredVector quadrant) const {
        bool lowerOnXAxis = splitY && quadrant.y == 0 && quadrant.x > 0 && 2 * y > doubledY;
        bool leftOnNegativeY = splitX && quadrant.x == 0 && quadrant.y < 0 && 2 * x < doubledX;
        return lowerOnXAxis || leftOnNegativeY;
    }

    int64_t doubledX;
    int64_t doubledY;
    bool splitX;
    bool splitY;
};

// Where a pixel or the end lies on the way from the start.
struct ArcPosition {
    // 0: in the start direction; 1: between; 2: just before the start direction again;
    // 3: the full turn (the end, when it has the start's direction).
    int group = 1;
    CentredVector quadrant;
    CentredVector truth;
    bool before = false; // just before its direction
    bool atEnd = false;  // on the end ray itself
};

class ArcOrder {
public:
    explicit ArcOrder(CentredVector start) : start(start), directions(start) {}

    ArcPosition Locate(CentredVector quadrant, CentredVector truth, bool before) const {
        ArcPosition position{1, quadrant, truth, before, false};
        if (SameDirection(quadrant, start)) {
            position.group = before ? 2 : 0;
        }
        return position;
    }

    // a lies before b on the way, ignoring the true directions.
    bool PlaceBefore(const ArcPosition& a, const ArcPosition& b) const {
        if (a.group != b.group) {
            return a.group < b.group;
        }
        if (a.group != 1) {
            return false;
        }
        if (!SameDirection(a.quadrant, b.quadrant)) {
            return directions.Before(a.quadrant, b.quadrant);
        }
        if (a.before != b.before) {
            return a.before;
        }
        return !a.atEnd && b.atEnd;
    }

    bool Before(const ArcPosition& a, const ArcPosition& b) const {
        if (PlaceBefore(a, b)) {
            return true;
        }
        if (PlaceBefore(b, a)) {
            return false;
        }
        Int128 cross = Cross(a.truth, b.truth);
        if (cross != 0) {
            return cross > 0;
        }
        return Dot(a.truth, a.truth) < Dot(b.truth, b.truth);
    }

private:
    CentredVector start;
    CounterclockwiseOrder directions;
};

} // namespace

namespace {

// The pixels of the arc in the order of the outline, each with its place on the way.
struct Selection {
    explicit Selection(CentredVector start) : order(start) {}
    ArcOrder order;
    std::vector<ArcPosition> positions;
    std::vector<POINT> pixels;
};

// Selects the arc's pixels of outline when the arc is not the whole outline; whole is set,
// and nothing selected, when it is.
Selection Select(const std::vector<POINT>& outline, const RECT& box, POINT start, POINT end,
                 bool* whole) {
    const ArcGeometry geometry(box);
    CentredVector startTruth = geometry.True(start.x, start.y);
    CentredVector startQuadrant = geometry.Quadrant(start.x, start.y);
    CentredVector endTruth = geometry.True(end.x, end.y);
    CentredVector endQuadrant = geometry.Quadrant(end.x, end.y);
    if (IsZero(startTruth)) {
        startTruth = startQuadrant = CentredVector{1, 0};
    }
    if (IsZero(endTruth)) {
        endTruth = endQuadrant = CentredVector{1, 0};
    }
    Selection selection(startQuadrant);
    *whole = SameDirection(startTruth, endTruth);
    if (*whole) {
        return selection;
    }

    const ArcOrder& order = selection.order;
    ArcPosition endPosition = order.Locate(endQuadrant, endTruth, false);
    if (endPosition.group == 0) {
        endPosition.group = 3;
    }
    // A box of odd width and height: pixels exactly on a ray.
    const bool wholeOffsets = !geometry.splitX && !geometry.splitY;
    const bool onStartInside =
        Int128{startTruth.x} < 2 * Int128{startTruth.y} || (startTruth.y == 0 && startTruth.x > 0);
    const bool onEndInside = Int128{endTruth.x} > 2 * Int128{endTruth.y};

    for (const POINT& pixel : outline) {
        CentredVector truth = geometry.True(pixel.x, pixel.y);
        CentredVector quadrant = geometry.Quadrant(pixel.x, pixel.y);
        ArcPosition position;
        bool inside;
        if (IsZero(truth)) {
            position.group = 0;
            inside = true;
        } else if (wholeOffsets && SameDirection(truth, startTruth)) {
            position = order.Locate(quadrant, truth, false);
            position.group = 0;
            inside = onStartInside;
        } else if (wholeOffsets && SameDirection(truth, endTruth)) {
            position = endPosition;
            position.group = std::min(position.group, 2);
            position.truth = truth;
            position.atEnd = true;
            inside = onEndInside;
        } else {
            position =
                order.Locate(quadrant, truth, geometry.EndsQuadrant(pixel.x, pixel.y, quadrant));
            inside = order.PlaceBefore(position, endPosition);
        }
        if (inside) {
            selection.positions.push_back(position);
            selection.pixels.push_back(pixel);
        }
    }
    return selection;
}

std::vector<POINT> Sorted(const Selection& selection) {
    std::vector<size_t> indices(selection.pixels.size());
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = i;
    }
    std::sort(indices.begin(), indices.end(), [&](size_t a, size_t b) {
        return selection.order.Before(selection.positions[a], selection.positions[b]);
    });
    std::vector<POINT> sorted;
    sorted.reserve(selection.pixels.size());
    for (size_t index : indices) {
        sorted.push_back(selection.pixels[index]);
    }
    return sorted;
}

} // namespace

std::vector<POINT> SelectArc(const std::vector<POINT>& outline, const RECT& box, POINT start,
                             POINT end, bool* whole) {
    Selection selection = Select(outline, box, start, end, whole);
    if (*whole) {
        std::vector<POINT> all = outline;
        SortAroundCentre(all, CentreOf(box));
        return all;
    }
    return Sorted(selection);
}

std::vector<POINT> ArcWithoutLastPixel(const std::vector<POINT>& outline, const RECT& box,
                                       POINT start, POINT end) {
    bool whole = false;
    Selection selection = Select(outline, box, start, end, &whole);
    if (whole) {
        return outline;
    }
    std::vector<POINT>& pixels = selection.pixels;
    if (pixels.empty()) {
        return pixels;
    }
    // The last pixel on the way is the one that every other comes before. Should two be
    // equally far, the sorted order decides.
    const ArcOrder& order = selection.order;
    size_t last = 0;
    for (size_t i = 1; i < pixels.size(); ++i) {
        if (order.Before(selection.positions[last], selection.positions[i])) {
            last = i;
        }
    }
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i != last && !order.Before(selection.positions[i], selection.positions[last])) {
            std::vector<POINT> sorted = Sorted(selection);
            sorted.pop_back();
            return sorted;
        }
    }
    pixels.erase(pixels.begin() + static_cast<std::ptrdiff_t>(last));
    return pixels;
}

} // namespace win::gdi
