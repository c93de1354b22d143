// Curved figures as rows of pixels. An ellipse or a rounded rectangle in a box is one run
// per row (the figure is convex in every row); its one-pixel outline is the part of that
// area whose pixels lack a neighbour above, below, left or right inside the area, so the
// outline and the interior together are exactly the area. The same rows, in the order
// around the figure, are the path that a wide pen strokes.
//
// Coordinates are device pixels. Vectors from a figure's centre are kept in doubled
// units, so that the centre of a box of even width or height (between two pixels) is
// still a whole number: pixel (x, y) of a box lies at (2x - (2 * left + width - 1),
// (2 * top + height - 1) - 2y) from its centre, with y growing upwards as angles do.
#pragma once

#include "platform/gdi/spans.h"
#include "platform/windef.h"

#include <cstdint>
#include <vector>

namespace win::gdi {

// 128-bit products for the exact tests of the scan converters: the square of a width
// times the square of a height does not fit in 64 bits for large figures.
__extension__ using Int128 = __int128;

// The largest width or height of a curved figure's box; larger figures are not drawn.
// It covers every figure that 16-bit coordinates can describe, and bounds the rows and
// outline pixels that a figure costs.
constexpr int64_t MaxCurveExtent = int64_t{1} << 18;

// One run of a row: columns left to right - 1, relative to the shape's box.
struct RowRun {
    int32_t left = 0;
    int32_t right = 0;
};

// The area of a curved figure: rows[i] is the run of row box.top + i (empty when
// left >= right). The rows hold no more than the box.
struct CurvedShape {
    RECT box{};
    std::vector<RowRun> rows;
};

// A point relative to a centre, in doubled units, y growing upwards.
struct CentredVector {
    int64_t x = 0;
    int64_t y = 0;
};

// The doubled centre of a box: twice the centre's coordinates.
struct DoubledCentre {
    int64_t x = 0;
    int64_t y = 0;
};

DoubledCentre CentreOf(const RECT& box);
CentredVector FromCentre(DoubledCentre centre, int64_t x, int64_t y);

// Every pixel of the shape's runs that lies inside clip, as spans.
void FillShape(const CurvedShape& shape, const RECT& clip, SpanSink& sink);
// The one-pixel outline of the shape, the part inside clip.
void OutlineShape(const CurvedShape& shape, const RECT& clip, SpanSink& sink);
// The outline pixels of the shape, in no particular order.
std::vector<POINT> OutlinePixels(const CurvedShape& shape);

// Orders vectors by the angle counterclockwise from a reference direction, a vector in
// the reference direction itself first; vectors of one direction by length.
class CounterclockwiseOrder {
public:
    explicit CounterclockwiseOrder(CentredVector reference) : reference(reference) {}
    // true when a comes strictly before b.
    bool Before(CentredVector a, CentredVector b) const;

private:
    // 0 for the half turn starting at the reference (inclusive), 1 for the other half.
    int Half(CentredVector v) const;
    CentredVector reference;
};

// Sorts pixels counterclockwise around a centre, starting at the positive x axis. The
// pixels lie within MaxCurveExtent of the centre (those of a curved figure's box).
void SortAroundCentre(std::vector<POINT>& pixels, DoubledCentre centre);

// OutlinePixels of the shape sorted by SortAroundCentre around the centre of its box.
std::vector<POINT> OutlineAroundCentre(const CurvedShape& shape);

} // namespace win::gdi
