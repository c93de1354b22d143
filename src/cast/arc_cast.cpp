#include "src/cast/arc_cast.h"

#include "src/cast/pattern_number.h"
#include "src/imaging/offscreen_map.h"

void ArcCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc || penPattern == PatternNone) {
        return;
    }
    SelectPen(map);
    // The platform's arc runs counterclockwise from its start point, so it is given the
    // end point first to run clockwise from startAngle.
    win::Arc(dc, left, top, right, bottom, endPoint.x, endPoint.y, startPoint.x, startPoint.y);
}
