// Regions: sets of pixels stored as horizontal bands, each band a run of rows with the
// same sorted, non-overlapping spans. Coordinates are logical coordinates of the device
// context that the region is painted on.
#pragma once

#include "platform/gdi/gdi_object.h"
#include "platform/kernel/memory_budget.h"

#include <span>
#include <vector>

namespace win::gdi {

struct RegionSpan {
    int32_t left = 0;  // first column
    int32_t right = 0; // one past the last column
    friend bool operator==(const RegionSpan&, const RegionSpan&) = default;
};

struct RegionBand {
    int32_t top = 0;    // first row
    int32_t bottom = 0; // one past the last row
    uint32_t first = 0; // index of its first span
    uint32_t count = 0; // number of spans
};

class Region final : public GdiObject {
public:
    static constexpr ObjectKind Kind = ObjectKind::Region;
    // More spans than this make the region too complex to be made.
    static constexpr size_t MaxSpans = size_t{1} << 22;

    Region() : GdiObject(Kind) {}

    // Appends rows top to bottom..bottom - 1 with these spans (sorted, non-overlapping,
    // non-empty). Rows must come in increasing order; an empty list adds nothing. Returns
    // false when the region would exceed MaxSpans.
    bool AppendRows(int32_t top, int32_t bottom, std::span<const RegionSpan> rowSpans);

    // The spans of row y (empty outside the region).
    std::span<const RegionSpan> RowSpans(int32_t y) const;

    bool IsEmpty() const { return bands.empty(); }
    RECT Box() const; // the bounding box; all zero when empty

    std::vector<RegionBand> bands;
    std::vector<RegionSpan> spans;
    MemoryReservation memory; // its share of the memory budget
};

} // namespace win::gdi
