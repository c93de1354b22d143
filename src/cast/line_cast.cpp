/*
 * Strokes a single segment with the pen that SelectPen hands to the map.
 */
#include "src/cast/line_cast.h"

#include "src/cast/pattern_number.h"
#include "src/imaging/offscreen_map.h"

void LineCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc || penPattern == PatternNone) {
        return;
    }
    SelectPen(map);
    win::MoveTo(dc, left, top);
    // LineTo stops just short of its end point, so swapping the corners can change which end pixel
    // is drawn.
    win::LineTo(dc, right, bottom);
}
