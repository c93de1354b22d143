// A cast object of kind 4: a rectangle whose corners are rounded by an ellipse of
// cornerWidth x cornerHeight; its inner figure keeps the same corner size.
#pragma once

#include "src/cast/box_cast.h"

class RoundRectCast : public BoxCast {
public:
    RoundRectCast(CastKind kind, const CastFields& fields, uint16_t cornerWidth,
                  uint16_t cornerHeight)
        : BoxCast(kind, fields), cornerWidth(cornerWidth), cornerHeight(cornerHeight) {}

    uint16_t CornerWidth() const { return cornerWidth; }
    uint16_t CornerHeight() const { return cornerHeight; }

protected:
    void PaintFigure(win::HDC dc, const win::RECT& rect) const override;

private:
    uint16_t cornerWidth;
    uint16_t cornerHeight;
};
