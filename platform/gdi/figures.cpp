// The straight figures: rectangles, polygons, polylines and lines, and single pixels.
// A figure is filled first and outlined after, so the outline lies on top. With a
// one-pixel pen the outline is made of one-pixel lines, each leaving out its last point;
// with a wider pen the outline path is stroked by StrokeWidePath, centred on the path,
// or for a rectangle's inside-frame pen moved inward so that it stays inside (unless the
// rectangle is narrower or lower than the pen).
#include "platform/gdi/dc.h"
#include "platform/gdi/pen_brush.h"
#include "platform/gdi/recording_calls.h"
#include "platform/gdi/scan_line.h"
#include "platform/gdi/scan_polygon.h"
#include "platform/gdi/wide_pen.h"

#include <algorithm>
#include <new>
#include <vector>

namespace win::gdi {
namespace {

// Paints the rows of a device rectangle that lie in the target.
void FillBox(const RasterTarget& target, SpanSink& painter, int64_t left, int64_t top,
             int64_t right, int64_t bottom) {
    const RECT& clip = target.Clip();
    left = std::max<int64_t>(left, clip.left);
    right = std::min<int64_t>(right, clip.right);
    top = std::max<int64_t>(top, clip.top);
    bottom = std::min<int64_t>(bottom, clip.bottom);
    if (left >= right || top >= bottom) {
        return;
    }
    painter.FillRows(static_cast<int>(top), static_cast<int>(bottom), static_cast<int>(left),
                     static_cast<int>(right));
}

// Whether nothing of a figure through these points, with its pen, can land in the target:
// then it costs one pass over its points and paints nothing.
bool OutsideTarget(const RasterTarget& target, const PenInfo& pen,
                   const std::vector<POINT>& points) {
    const int64_t reach = pen.kind == PenKind::Wide ? pen.width : 1;
    int64_t left = INT64_MAX;
    int64_t top = INT64_MAX;
    int64_t right = INT64_MIN;
    int64_t bottom = INT64_MIN;
    for (const POINT& point : points) {
        left = std::min<int64_t>(left, point.x);
        top = std::min<int64_t>(top, point.y);
        right = std::max<int64_t>(right, point.x);
        bottom = std::max<int64_t>(bottom, point.y);
    }
    const RECT& clip = target.Clip();
    return right + reach < clip.left || left - reach >= clip.right || bottom + reach < clip.top ||
           top - reach >= clip.bottom;
}

class PolygonPainter final : public RowSink {
public:
    explicit PolygonPainter(BrushPainter& target) : painter(target) {}
    bool Rows(int32_t top, int32_t bottom, std::span<const RegionSpan> spans) override {
        for (int32_t y = top; y < bottom; ++y) {
            for (RegionSpan span : spans) {
                painter.FillSpan(y, span.left, span.right);
            }
        }
        return true;
    }

private:
    BrushPainter& painter;
};

void StrokeOutline(const RasterTarget& target, const PenInfo& pen, const POINT* points, int count,
                   bool closed) {
    SolidPainter painter(target, pen.colour);
    if (pen.kind == PenKind::Cosmetic) {
        ScanPolyline(points, count, closed, target.Clip(), painter);
    } else if (pen.kind == PenKind::Wide) {
        StrokeWidePath(points, count, closed, pen.width, target.Clip(), painter);
    }
}

bool PointsToDevice(const DeviceContext& dc, const POINT* points, int count,
                    std::vector<POINT>* device) {
    device->resize(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!ToDevice(dc, points[i].x, points[i].y, &(*device)[static_cast<size_t>(i)])) {
            return false;
        }
    }
    return true;
}

// The outline path of a rectangle drawn with a wide pen: through the outermost pixels of
// the rectangle for a solid pen; for an inside-frame pen, width / 2 further in on the
// left and top and (width - 1) / 2 on the right and bottom, so that the pen's pixels end
// at the rectangle's edges. A rectangle narrower or lower than its pen turns inside out;
// its sides are then taken in order and the pen spills out on those sides.
RECT WidePenPath(const RECT& box, const PenInfo& pen) {
    RECT path{box.left, box.top, box.right - 1, box.bottom - 1};
    if (!pen.insideFrame) {
        return path;
    }
    path.left += pen.width / 2;
    path.top += pen.width / 2;
    path.right -= (pen.width - 1) / 2;
    path.bottom -= (pen.width - 1) / 2;
    if (path.left > path.right) {
        std::swap(path.left, path.right);
    }
    if (path.top > path.bottom) {
        std::swap(path.top, path.bottom);
    }
    return path;
}

} // namespace
} // namespace win::gdi

namespace win {

using gdi::DeviceContext;
using gdi::PenInfo;
using gdi::PenKind;
using gdi::RasterTarget;

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (context && gdi::Recording()) {
        gdi::recording::Figure(*context, "rect", {left, top, right, bottom});
    }
    return gdi::DrawRectangle(context, left, top, right, bottom);
}

} // namespace win

namespace win::gdi {

BOOL DrawRectangle(DeviceContext* context, int left, int top, int right, int bottom) {
    RECT box;
    if (!context || !gdi::BoxToDevice(*context, left, top, right, bottom, &box)) {
        return 0;
    }
    RasterTarget target(*context);
    if (!target.IsDrawable() || box.left == box.right || box.top == box.bottom) {
        return 1;
    }
    PenInfo pen = gdi::SelectedPen(*context);
    gdi::BrushPainter fill(target, context->Brush());
    switch (pen.kind) {
    case PenKind::Null:
        // Without a pen the fill covers what the outline would have: one pixel less on
        // the right and at the bottom.
        gdi::FillBox(target, fill, box.left, box.top, int64_t{box.right} - 1,
                     int64_t{box.bottom} - 1);
        break;
    case PenKind::Cosmetic: {
        gdi::FillBox(target, fill, int64_t{box.left} + 1, int64_t{box.top} + 1,
                     int64_t{box.right} - 1, int64_t{box.bottom} - 1);
        POINT corners[4] = {{box.left, box.top},
                            {box.right - 1, box.top},
                            {box.right - 1, box.bottom - 1},
                            {box.left, box.bottom - 1}};
        gdi::StrokeOutline(target, pen, corners, 4, true);
        break;
    }
    case PenKind::Wide: {
        RECT path = gdi::WidePenPath(box, pen);
        gdi::FillBox(target, fill, int64_t{path.left} + 1, int64_t{path.top} + 1, path.right,
                     path.bottom);
        POINT corners[4] = {{path.left, path.top},
                            {path.right, path.top},
                            {path.right, path.bottom},
                            {path.left, path.bottom}};
        gdi::SolidPainter painter(target, pen.colour);
        if (pen.insideFrame && box.right - box.left >= pen.width &&
            box.bottom - box.top >= pen.width) {
            gdi::ClippedSink inside(painter, box);
            gdi::StrokeWidePath(corners, 4, true, pen.width, target.Clip(), inside);
        } else {
            gdi::StrokeWidePath(corners, 4, true, pen.width, target.Clip(), painter);
        }
        break;
    }
    }
    return 1;
}

} // namespace win::gdi

namespace win {

BOOL Polygon(HDC dc, const POINT* points, int count) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context || !points || count < 2) {
        return 0;
    }
    if (gdi::Recording()) {
        gdi::recording::Points(*context, "polygon", points, count);
    }
    try {
        std::vector<POINT> device;
        if (!gdi::PointsToDevice(*context, points, count, &device)) {
            return 0;
        }
        RasterTarget target(*context);
        if (!target.IsDrawable() ||
            gdi::OutsideTarget(target, gdi::SelectedPen(*context), device)) {
            return 1;
        }
        gdi::BrushPainter fill(target, context->Brush());
        if (!fill.PaintsNothing()) {
            gdi::PolygonPainter rows(fill);
            gdi::ScanPolygon(device, context->polyFillMode, target.Clip().top, target.Clip().bottom,
                             rows);
        }
        gdi::StrokeOutline(target, gdi::SelectedPen(*context), device.data(), count, true);
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

BOOL Polyline(HDC dc, const POINT* points, int count) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context || !points || count < 2) {
        return 0;
    }
    if (gdi::Recording()) {
        gdi::recording::Points(*context, "polyline", points, count);
    }
    try {
        std::vector<POINT> device;
        if (!gdi::PointsToDevice(*context, points, count, &device)) {
            return 0;
        }
        RasterTarget target(*context);
        const PenInfo pen = gdi::SelectedPen(*context);
        if (target.IsDrawable() && !gdi::OutsideTarget(target, pen, device)) {
            gdi::StrokeOutline(target, pen, device.data(), count, false);
        }
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* previous) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context) {
        return 0;
    }
    if (previous) {
        *previous = context->currentPosition;
    }
    context->currentPosition = POINT{x, y};
    return 1;
}

DWORD MoveTo(HDC dc, int x, int y) {
    POINT previous;
    if (!MoveToEx(dc, x, y, &previous)) {
        return 0;
    }
    return static_cast<DWORD>(MAKELPARAM(previous.x, previous.y));
}

BOOL LineTo(HDC dc, int x, int y) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context) {
        return 0;
    }
    if (gdi::Recording()) {
        gdi::recording::Line(*context, context->currentPosition, POINT{x, y});
    }
    POINT ends[2];
    bool inRange =
        gdi::ToDevice(*context, context->currentPosition.x, context->currentPosition.y, &ends[0]) &&
        gdi::ToDevice(*context, x, y, &ends[1]);
    context->currentPosition = POINT{x, y};
    if (!inRange) {
        return 0;
    }
    RasterTarget target(*context);
    if (target.IsDrawable()) {
        gdi::StrokeOutline(target, gdi::SelectedPen(*context), ends, 2, false);
    }
    return 1;
}

int FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    DeviceContext* context = gdi::FindDeviceContext(dc);
    if (!context || !rect || !gdi::Find<gdi::Brush>(brush.value)) {
        return 0;
    }
    if (gdi::Recording()) {
        gdi::recording::FillRect(*context, *rect, brush);
    }
    RasterTarget target(*context);
    gdi::BrushPainter painter(target, brush);
    // A rectangle given right to left (or bottom to top) covers the columns from right + 1
    // to left, as a pattern transfer of negative width does.
    int64_t left = int64_t{rect->left} - context->windowOrigin.x;
    int64_t right = int64_t{rect->right} - context->windowOrigin.x;
    int64_t top = int64_t{rect->top} - context->windowOrigin.y;
    int64_t bottom = int64_t{rect->bottom} - context->windowOrigin.y;
    if (right < left) {
        std::swap(left, right);
        ++left;
        ++right;
    }
    if (bottom < top) {
        std::swap(top, bottom);
        ++top;
        ++bottom;
    }
    gdi::FillBox(target, painter, left, top, right, bottom);
    return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
    const DeviceContext* context = gdi::FindDeviceContext(dc);
    POINT device;
    if (!context || !gdi::ToDevice(*context, x, y, &device)) {
        return CLR_INVALID;
    }
    RasterTarget target(*context);
    uint32_t pixel;
    if (!target.GetPixelValue(device.x, device.y, &pixel)) {
        return CLR_INVALID;
    }
    return gdi::ColourOfPixel(target, pixel);
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour) {
    const DeviceContext* context = gdi::FindDeviceContext(dc);
    POINT device;
    if (!context || !gdi::ToDevice(*context, x, y, &device)) {
        return CLR_INVALID;
    }
    RasterTarget target(*context);
    uint32_t existing;
    if (!target.GetPixelValue(device.x, device.y, &existing)) {
        return CLR_INVALID;
    }
    if (gdi::Recording()) {
        gdi::recording::Unscripted(*context, "SetPixel");
    }
    uint32_t pixel = target.PixelFor(colour);
    target.PutPixel(device.x, device.y, pixel);
    return gdi::ColourOfPixel(target, pixel);
}

} // namespace win
