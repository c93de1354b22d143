/*
 * Supplies the ellipse for BoxCast's drawing, using the pen and brush already selected.
 */
#include "src/cast/oval_cast.h"

void OvalCast::PaintFigure(win::HDC dc, const win::RECT& rect) const {
    win::Ellipse(dc, rect.left, rect.top, rect.right, rect.bottom);
}
