// A cast object of kind 3: a rectangle.
#pragma once

#include "src/cast/box_cast.h"

class RectCast : public BoxCast {
public:
    RectCast(CastKind kind, const CastFields& fields) : BoxCast(kind, fields) {}

protected:
    void PaintFigure(win::HDC dc, const win::RECT& rect) const override;
};
