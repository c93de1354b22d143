/*
 * Supplies the rectangle for BoxCast's drawing, using the pen and brush already selected.
 */
#include "src/cast/rect_cast.h"

void RectCast::PaintFigure(win::HDC dc, const win::RECT& rect) const {
    win::Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
}
