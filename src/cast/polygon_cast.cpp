#include "src/cast/polygon_cast.h"

#include "src/cast/pattern_number.h"
#include "src/imaging/offscreen_map.h"

#include <algorithm>
#include <new>

PolygonCast::PolygonCast(CastKind kind, const CastFields& fields, int16_t count,
                         const win::POINT* source)
    : CastObject(kind, fields) {
    if (count <= 0 || !source) {
        return;
    }
    points.reset(new (std::nothrow) win::POINT[count]);
    if (!points) {
        return;
    }
    std::copy(source, source + count, points.get());
    pointCount = count;
}

void PolygonCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc || !points) {
        return;
    }
    if (penPattern != PatternSolidBack && penPattern != PatternSolidFore) {
        DrawRegion(map);
        return;
    }
    SelectPen(map);
    SelectBrush(map, BrushSource::Fill);
    if (fillPattern == PatternNone) {
        win::Polyline(dc, points.get(), pointCount);
    } else {
        win::Polygon(dc, points.get(), pointCount);
    }
}

void PolygonCast::DrawRegion(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    win::HBRUSH fillBrush;
    win::HBRUSH penBrush;
    MakePatternBrush(map, fillPattern, fillFore, fillBack, fillBrush);
    MakePatternBrush(map, penPattern, penFore, penBack, penBrush);
    win::HRGN region = win::CreatePolygonRgn(points.get(), pointCount, win::ALTERNATE);
    if (fillPattern != PatternNone) {
        win::FillRgn(dc, region, fillBrush);
    }
    if (penPattern != PatternNone) {
        win::FrameRgn(dc, region, penBrush, penSize, penSize);
    }
    win::DeleteObject(region);
    win::DeleteObject(fillBrush);
    win::DeleteObject(penBrush);
}
