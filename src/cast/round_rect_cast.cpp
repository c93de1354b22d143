/*
 * Paints with the platform's RoundRect, whose last arguments are full ellipse diameters, not
 * radii.
 */
#include "src/cast/round_rect_cast.h"

void RoundRectCast::PaintFigure(win::HDC dc, const win::RECT& rect) const {
    win::RoundRect(dc, rect.left, rect.top, rect.right, rect.bottom, cornerWidth, cornerHeight);
}
