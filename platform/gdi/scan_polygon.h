// The interior of a polygon as Windows fills it: pixel (x, y) is inside when the point
// (x, y) is, by the fill mode (ALTERNATE: an odd number of edges to its left; WINDING: a
// non-zero winding number), where a point on a left or top edge is inside and one on a
// right or bottom edge is not.
#pragma once

#include "platform/gdi/region.h"
#include "platform/windef.h"

#include <span>

namespace win::gdi {

class RowSink {
public:
    virtual ~RowSink() = default;
    // Rows top..bottom - 1 all hold these spans, sorted and not overlapping. Returning
    // false stops the scan.
    virtual bool Rows(int32_t top, int32_t bottom, std::span<const RegionSpan> spans) = 0;
};

// points are within +-MaxDeviceCoordinate (dc.h). Only rows in [firstRow, endRow) are
// produced, top to bottom; rows without spans are left out. Returns false if the sink
// stopped the scan.
bool ScanPolygon(std::span<const POINT> points, int fillMode, int32_t firstRow, int32_t endRow,
                 RowSink& sink);

} // namespace win::gdi
