/*
 * Paints a closed figure by selecting a pen and brush into the map and calling the subclass's
 * PaintFigure, once for a solid pen and otherwise up to twice, the later call covering the middle
 * of the earlier.
 */
#include "src/cast/box_cast.h"

#include "src/cast/pattern_number.h"
#include "src/imaging/colour_table.h"
#include "src/imaging/offscreen_map.h"

void BoxCast::Draw(OffscreenMap& map) const {
    win::HDC dc = map.GetSafeHdc();
    if (!dc) {
        return;
    }
    if (penPattern == PatternSolidBack || penPattern == PatternSolidFore) {
        SelectPen(map);
        SelectBrush(map, BrushSource::Fill);
        PaintFigure(dc, Bounds());
        return;
    }
    SelectOwnedPen(map, win::HPEN(win::GetStockObject(win::NULL_PEN)));
    if (penPattern != PatternNone) {
        SelectBrush(map, BrushSource::PenPattern);
        PaintFigure(dc, Bounds());
    }
    // With bounds from 10 to 50 and penSize 3 the inner figure spans 13 to 47; the outer 3 units
    // keep the pen pattern, or stay untouched when there is none.
    if (fillPattern != PatternNone) {
        SelectBrush(map, BrushSource::Fill);
        PaintFigure(dc, InnerBounds());
    } else if (penPattern != PatternNone) {
        SelectOwnedBrush(map,
                         win::CreateSolidBrush(ColourFromIndex(static_cast<uint16_t>(FillBack()))));
        PaintFigure(dc, InnerBounds());
    }
}
