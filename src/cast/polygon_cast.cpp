/*
 * Draws a polygon along one of two paths chosen by the pen pattern: pen and brush selected into
 * the map, or a region painted with brushes passed directly to GDI.
 */
#include "src/cast/polygon_cast.h"

#include "src/cast/pattern_number.h"
#include "src/imaging/offscreen_map.h"

void PolygonCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc || !Points()) {
        return;
    }
    // Pen pattern 255 goes this way too, so a polygon without an outline can still be filled.
    if (penPattern != PatternSolidBack && penPattern != PatternSolidFore) {
        DrawRegion(map);
        return;
    }
    SelectPen(map);
    SelectBrush(map, BrushSource::Fill);
    if (fillPattern == PatternNone) {
        win::Polyline(dc, Points(), pointCount);
    } else {
        win::Polygon(dc, Points(), pointCount);
    }
}

void PolygonCast::DrawRegion(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    win::HBRUSH fillBrush;
    win::HBRUSH penBrush;
    MakePatternBrush(map, fillPattern, FillFore(), FillBack(), fillBrush);
    MakePatternBrush(map, penPattern, PenFore(), PenBack(), penBrush);
    // Alternate mode leaves out areas enclosed an even number of times, such as the centre of a
    // five-pointed star drawn in one stroke.
    win::HRGN region = win::CreatePolygonRgn(Points(), pointCount, win::ALTERNATE);
    if (fillPattern != PatternNone) {
        win::FillRgn(dc, region, fillBrush);
    }
    // The frame lies inside the region's edge, so it must follow the fill or be painted over.
    if (penPattern != PatternNone) {
        win::FrameRgn(dc, region, penBrush, penSize, penSize);
    }
    win::DeleteObject(region);
    win::DeleteObject(fillBrush);
    win::DeleteObject(penBrush);
}
