// Regions: made from polygons and rectangles, painted and framed with a brush.
#include "platform/gdi/region.h"

#include "platform/gdi/dc.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/recording_calls.h"
#include "platform/gdi/scan_polygon.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <new>
#include <vector>

namespace win::gdi {
namespace {

// Region coordinates stay within the 16-bit coordinate space of the original system, so
// that a region never holds more rows than that space has.
constexpr int32_t MinRegionCoordinate = -32768;
// CreatePolygonRgn refuses points beyond these limits, while CreateRectRgn moves its edges to
// them.
constexpr int32_t MaxRegionCoordinate = 32767;

using Spans = std::vector<RegionSpan>;

// Both lists must run left to right without overlap, and the result does too. Right ends are
// exclusive: {0, 10}, {20, 30} with {5, 25} gives {5, 10}, {20, 25}.
Spans Intersect(std::span<const RegionSpan> a, std::span<const RegionSpan> b) {
    Spans out;
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        int32_t left = std::max(a[i].left, b[j].left);
        int32_t right = std::min(a[i].right, b[j].right);
        if (left < right) {
            out.push_back(RegionSpan{left, right});
        }
        // The span that ends first cannot meet anything further on, so that list moves ahead; the
        // other span may still overlap the next one.
        if (a[i].right < b[j].right) {
            ++i;
        } else {
            ++j;
        }
    }
    return out;
}

// Gives the parts of a not covered by b, with both lists ordered as for Intersect. {0, 30} less
// {5, 10} and {20, 40} gives {0, 5} and {10, 20}.
Spans Subtract(std::span<const RegionSpan> a, std::span<const RegionSpan> b) {
    Spans out;
    size_t j = 0;
    for (RegionSpan span : a) {
        int32_t left = span.left;
        // Spans of b that end at or before this one's start cannot touch later spans of a either,
        // so j does not go back.
        while (j < b.size() && b[j].right <= left) {
            ++j;
        }
        // A separate index, because one span of b may reach over into the next span of a and must
        // be looked at again there.
        size_t k = j;
        while (k < b.size() && b[k].left < span.right) {
            if (b[k].left > left) {
                out.push_back(RegionSpan{left, b[k].left});
            }
            left = std::max(left, b[k].right);
            ++k;
        }
        if (left < span.right) {
            out.push_back(RegionSpan{left, span.right});
        }
    }
    return out;
}

// FrameRgn limits the shift to 32767 and region coordinates are 16-bit, so the sums fit in 32
// bits.
Spans Shifted(std::span<const RegionSpan> spans, int32_t dx) {
    Spans out(spans.begin(), spans.end());
    for (RegionSpan& span : out) {
        span.left += dx;
        span.right += dx;
    }
    return out;
}

// Lets ScanPolygon write straight into a region: each group of equal rows goes to AppendRows,
// whose false reports that the region is full. The region is held by reference and must outlive
// the builder.
class RegionBuilder final : public RowSink {
public:
    explicit RegionBuilder(Region& target) : region(target) {}
    bool Rows(int32_t top, int32_t bottom, std::span<const RegionSpan> spans) override {
        return region.AppendRows(top, bottom, spans);
    }

private:
    Region& region;
};

// The regions of the last polygons with many points. A cast member makes the region of
// the same polygon for every placement (only the window origin moves it), and scanning
// thousands of edges again each time would cost far more than copying the result.
class PolygonRegionCache {
public:
    // Polygons with fewer points bypass the cache and are scanned each time.
    static constexpr size_t MinPoints = 32;
    static constexpr size_t MaxEntries = 16;
    // A larger region is not kept, which bounds the cache at MaxEntries times this many spans.
    static constexpr size_t MaxEntrySpans = size_t{1} << 18;

    // The region still belongs to the cache, and a later Add may push it out, so the caller copies
    // it at once.
    const Region* Find(std::span<const POINT> points, int fillMode) const {
        for (const Entry& entry : entries) {
            if (entry.fillMode == fillMode && SamePoints(entry.points, points)) {
                return entry.region.get();
            }
        }
        return nullptr;
    }

    // Does not look for an equal entry; CreatePolygonRgn adds a polygon just after Find has missed
    // it.
    void Add(std::span<const POINT> points, int fillMode, const Region& region) {
        if (region.spans.size() > MaxEntrySpans) {
            return;
        }
        // Copies the bands and spans but takes no memory reservation for them.
        auto copy = std::make_unique<Region>();
        copy->bands = region.bands;
        copy->spans = region.spans;
        entries.push_front(Entry{fillMode, {points.begin(), points.end()}, std::move(copy)});
        // The entry added longest ago goes. Find does not reorder, so frequent use does not keep
        // an entry in.
        if (entries.size() > MaxEntries) {
            entries.pop_back();
        }
    }

private:
    struct Entry {
        int fillMode;
        std::vector<POINT> points;
        std::unique_ptr<Region> region;
    };
    // Points are compared in order, so the same outline begun at another corner is a different
    // entry.
    static bool SamePoints(const std::vector<POINT>& a, std::span<const POINT> b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(),
                          [](const POINT& p, const POINT& q) { return p.x == q.x && p.y == q.y; });
    }
    std::deque<Entry> entries; // the most recent first
};

PolygonRegionCache& RegionCache() {
    // Never destroyed, like the recorder, so it can still be used while static objects are torn
    // down.
    static PolygonRegionCache* cache = new PolygonRegionCache();
    return *cache;
}

// Paints region rows, given in region coordinates, on a device context.
void PaintRegionRow(const DeviceContext& dc, const RasterTarget& target, int32_t regionY,
                    std::span<const RegionSpan> spans, SpanSink& painter) {
    const RECT& clip = target.Clip();
    // Region coordinates less the window origin are device coordinates. The subtraction is done in
    // 64 bits, and the values are narrowed after they are known to lie inside the clip.
    int64_t y = int64_t{regionY} - dc.windowOrigin.y;
    if (y < clip.top || y >= clip.bottom) {
        return;
    }
    for (RegionSpan span : spans) {
        // With window origin 10 and a clip from 0 to 100, a span from 5 to 50 becomes -5 to 40 and
        // is painted from 0 to 40.
        int64_t left = std::max<int64_t>(int64_t{span.left} - dc.windowOrigin.x, clip.left);
        int64_t right = std::min<int64_t>(int64_t{span.right} - dc.windowOrigin.x, clip.right);
        if (left < right) {
            painter.FillSpan(static_cast<int>(y), static_cast<int>(left), static_cast<int>(right));
        }
    }
}

// The region rows that land inside the target, in region coordinates.
bool VisibleRows(const DeviceContext& dc, const RasterTarget& target, const RECT& box, int32_t* top,
                 int32_t* bottom) {
    // Moves the clip into region coordinates, the reverse of PaintRegionRow. A clip of rows 0 to
    // 100 with window origin 50 and a box from 0 to 200 gives rows 50 to 150.
    int64_t first = std::max<int64_t>(box.top, int64_t{target.Clip().top} + dc.windowOrigin.y);
    int64_t end = std::min<int64_t>(box.bottom, int64_t{target.Clip().bottom} + dc.windowOrigin.y);
    // On false, *top and *bottom are not written.
    if (first >= end) {
        return false;
    }
    *top = static_cast<int32_t>(first);
    *bottom = static_cast<int32_t>(end);
    return true;
}

} // namespace

// Rows must arrive from top to bottom, because RowSpans searches the bands by binary search. Rows
// without spans are not stored, so gaps between bands are allowed.
bool Region::AppendRows(int32_t top, int32_t bottom, std::span<const RegionSpan> rowSpans) {
    if (rowSpans.empty() || top >= bottom) {
        return true;
    }
    if (!bands.empty()) {
        RegionBand& last = bands.back();
        std::span<const RegionSpan> lastSpans(spans.data() + last.first, last.count);
        // Rows that continue the last band with the same spans only extend it: 0 to 1 and 1 to 2,
        // both with {5, 9}, become one band from 0 to 2. GetRgnBox relies on this to recognise a
        // rectangle.
        if (last.bottom == top &&
            std::equal(lastSpans.begin(), lastSpans.end(), rowSpans.begin(), rowSpans.end())) {
            last.bottom = bottom;
            return true;
        }
    }
    // Refused before anything is added, so the region is left as it was.
    if (spans.size() + rowSpans.size() > MaxSpans) {
        return false;
    }
    // The band stores an index, not a pointer, since the spans may move when the vector grows. It
    // is taken before the insertion below.
    bands.push_back(RegionBand{top, bottom, static_cast<uint32_t>(spans.size()),
                               static_cast<uint32_t>(rowSpans.size())});
    spans.insert(spans.end(), rowSpans.begin(), rowSpans.end());
    return true;
}

std::span<const RegionSpan> Region::RowSpans(int32_t y) const {
    // Finds the first band that ends below y, which may also begin below it. With bands 0 to 5 and
    // 8 to 10, row 5 finds the second band and, lying above its top, has no spans.
    auto band = std::upper_bound(bands.begin(), bands.end(), y,
                                 [](int32_t row, const RegionBand& b) { return row < b.bottom; });
    if (band == bands.end() || y < band->top) {
        return {};
    }
    return std::span<const RegionSpan>(spans.data() + band->first, band->count);
}

RECT Region::Box() const {
    if (bands.empty()) {
        return RECT{};
    }
    RECT box{INT32_MAX, bands.front().top, INT32_MIN, bands.back().bottom};
    // The first and last spans give a band's extent as they run left to right. Reading them is
    // valid because AppendRows stores no band without spans.
    for (const RegionBand& band : bands) {
        box.left = std::min(box.left, spans[band.first].left);
        box.right = std::max(box.right, spans[band.first + band.count - 1].right);
    }
    return box;
}

} // namespace win::gdi

namespace win {

using gdi::Region;
using gdi::RegionSpan;

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (!points || count < 2 || (fillMode != ALTERNATE && fillMode != WINDING)) {
        return nullptr;
    }
    // Checked before the scan, so the number of rows is bounded by the coordinate space.
    for (int i = 0; i < count; ++i) {
        if (points[i].x < gdi::MinRegionCoordinate || points[i].x > gdi::MaxRegionCoordinate ||
            points[i].y < gdi::MinRegionCoordinate || points[i].y > gdi::MaxRegionCoordinate) {
            return nullptr;
        }
    }
    const std::span<const POINT> polygon(points, static_cast<size_t>(count));
    const bool cached = polygon.size() >= gdi::PolygonRegionCache::MinPoints;
    try {
        auto region = std::make_unique<Region>();
        if (const Region* known = cached ? gdi::RegionCache().Find(polygon, fillMode) : nullptr) {
            region->bands = known->bands;
            region->spans = known->spans;
        } else {
            gdi::RegionBuilder builder(*region);
            // The full 32-bit limits mean that no rows are cut off. On failure the unfinished
            // region is freed and does not reach the cache.
            if (!gdi::ScanPolygon(polygon, fillMode, INT32_MIN, INT32_MAX, builder)) {
                return nullptr;
            }
            if (cached) {
                gdi::RegionCache().Add(polygon, fillMode, *region);
            }
        }
        // Reserved once the final size is known and kept with the region. If it is not granted,
        // the region is dropped and no handle is made.
        region->memory = MemoryReservation::Take(region->bands.size() * sizeof(gdi::RegionBand) +
                                                     region->spans.size() * sizeof(RegionSpan),
                                                 "region");
        if (!region->memory.Held()) {
            return nullptr;
        }
        HRGN made(gdi::InsertObject(std::move(region)));
        if (made && gdi::Recording()) {
            // The script needs the original points, so they are reported for a cached polygon too.
            gdi::recording::PolygonRegion(made, points, count, fillMode);
        }
        return made;
    } catch (const std::bad_alloc&) {
        // Running out of memory ends like any other failure, with a null handle.
        return nullptr;
    }
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    // Out-of-range edges are moved, not refused: a right edge of 40000 becomes 32767.
    auto clampCoordinate = [](int value) {
        return std::clamp(value, gdi::MinRegionCoordinate, gdi::MaxRegionCoordinate);
    };
    RECT box{clampCoordinate(std::min(left, right)), clampCoordinate(std::min(top, bottom)),
             clampCoordinate(std::max(left, right)), clampCoordinate(std::max(top, bottom))};
    auto region = std::make_unique<Region>();
    RegionSpan span{box.left, box.right};
    // AppendRows ignores an empty range of rows but would store a span of no width. Such a
    // rectangle still gets a handle, to an empty region.
    if (box.left < box.right) {
        region->AppendRows(box.top, box.bottom, std::span<const RegionSpan>(&span, 1));
    }
    return HRGN(gdi::InsertObject(std::move(region)));
}

BOOL FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    const Region* found = gdi::Find<Region>(region.value);
    if (!context || !found || !gdi::Find<gdi::Brush>(brush.value)) {
        return 0;
    }
    // Recorded ahead of the visibility test, so the script gets the call even when no row can be
    // painted.
    if (gdi::Recording()) {
        gdi::recording::PaintRegion(*context, region, brush, nullptr);
    }
    gdi::RasterTarget target(*context);
    gdi::BrushPainter painter(target, brush);
    int32_t top;
    int32_t bottom;
    // Having nothing to paint counts as success; an empty region ends here too, since its box
    // holds no rows.
    if (!target.IsDrawable() || !gdi::VisibleRows(*context, target, found->Box(), &top, &bottom)) {
        return 1;
    }
    for (const gdi::RegionBand& band : found->bands) {
        std::span<const RegionSpan> spans(found->spans.data() + band.first, band.count);
        // Cuts each band to the visible rows: a band from 10 to 50 with rows 20 to 30 visible
        // paints rows 20 to 29.
        for (int32_t y = std::max(band.top, top); y < std::min(band.bottom, bottom); ++y) {
            gdi::PaintRegionRow(*context, target, y, spans, painter);
        }
    }
    return 1;
}

BOOL FrameRgn(HDC dc, HRGN region, HBRUSH brush, int width, int height) {
    gdi::DeviceContext* context = gdi::FindDeviceContext(dc);
    const Region* found = gdi::Find<Region>(region.value);
    // Keeps y plus or minus height, and the shifted spans, well within 32 bits.
    constexpr int MaxFrame = 32767;
    if (!context || !found || !gdi::Find<gdi::Brush>(brush.value) || width < 0 || height < 0 ||
        width > MaxFrame || height > MaxFrame) {
        return 0;
    }
    if (gdi::Recording()) {
        const SIZE frame{width, height};
        gdi::recording::PaintRegion(*context, region, brush, &frame);
    }
    gdi::RasterTarget target(*context);
    gdi::BrushPainter painter(target, brush);
    int32_t top;
    int32_t bottom;
    if (!target.IsDrawable() || !gdi::VisibleRows(*context, target, found->Box(), &top, &bottom)) {
        return 1;
    }
    // The frame is what the region loses when it is cut down to the pixels whose
    // neighbours width to the left and right and height above and below are in it too.
    for (int32_t y = top; y < bottom; ++y) {
        std::span<const RegionSpan> row = found->RowSpans(y);
        if (row.empty()) {
            continue;
        }
        // For a row {0, 10} and width 2, the shift right leaves {2, 10} and the shift left then
        // {2, 8}. Subtracting that from the row paints {0, 2} and {8, 10}.
        gdi::Spans inner = gdi::Intersect(row, gdi::Shifted(row, width));
        inner = gdi::Intersect(inner, gdi::Shifted(row, -width));
        // A row above or below the region has no spans, which empties inner, so rows near the top
        // and bottom edges are painted in full. With width and height both 0, inner equals the row
        // and nothing is painted.
        inner = gdi::Intersect(inner, found->RowSpans(y - height));
        inner = gdi::Intersect(inner, found->RowSpans(y + height));
        gdi::PaintRegionRow(*context, target, y, gdi::Subtract(row, inner), painter);
    }
    return 1;
}

int GetRgnBox(HRGN region, RECT* box) {
    const Region* found = gdi::Find<Region>(region.value);
    if (!found || !box) {
        return ERROR;
    }
    *box = found->Box();
    // The box has been written by now, all zeros for an empty region.
    if (found->IsEmpty()) {
        return NULLREGION;
    }
    // One band with one span is a single rectangle. An L shape needs two bands and so counts as
    // complex.
    return found->bands.size() == 1 && found->bands.front().count == 1 ? SIMPLEREGION
                                                                       : COMPLEXREGION;
}

} // namespace win
